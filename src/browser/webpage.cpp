#include "webpage.h"

#include <QLoggingCategory>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

Q_LOGGING_CATEGORY(lcPage, "korvela.browser.page", QtWarningMsg)

namespace {
const QString DocumentReadyScriptName = QStringLiteral("korvela-document-ready");
}

WebPage::WebPage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent)
{
    QWebEngineSettings *s = settings();
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    s->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, true);
    s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);

    installDocumentReadyScript();
    denyRequests();
}

bool WebPage::isNavigationAllowed(const QUrl &url)
{
    const QString scheme = url.scheme();
    return scheme == u"http" || scheme == u"https" || url == QUrl(QStringLiteral("about:blank"));
}

void WebPage::installDocumentReadyScript()
{
    // The links are there once the DOM is parsed; images may take much longer. Listening from the
    // document's creation hears that moment itself (a DocumentReady script runs noticeably later).
    // An isolated world keeps the page's own scripts from seeing or replacing ours.
    QWebEngineScript script;
    script.setName(DocumentReadyScriptName);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(QStringLiteral(
        "document.addEventListener('DOMContentLoaded', function () { console.log('document-ready'); });"));
    scripts().insert(script);
}

void WebPage::denyRequests()
{
    connect(this, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl &origin, Feature feature) {
        setFeaturePermission(origin, feature, PermissionDeniedByUser);
    });
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
    // Unanswered, authentication and certificate errors are refused by the engine without a dialog.
}

bool WebPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool)
{
    const bool allowed = isNavigationAllowed(url);
    if (!allowed) {
        qCDebug(lcPage) << "navigation refused:" << url.scheme();
    }
    return allowed;
}

QWebEnginePage *WebPage::createWindow(WebWindowType)
{
    bool cancel = false;
    emit newWindowRequested(&cancel);
    // A hidden browser has nowhere to show a second window, so a request not cancelled opens none either.
    return nullptr;
}

QStringList WebPage::chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                                 const QStringList &acceptedMimeTypes)
{
    if (m_silent) {
        return {};
    }
    return QWebEnginePage::chooseFiles(mode, oldFiles, acceptedMimeTypes);
}

void WebPage::javaScriptAlert(const QUrl &securityOrigin, const QString &msg)
{
    if (!m_silent) {
        QWebEnginePage::javaScriptAlert(securityOrigin, msg);
    }
}

bool WebPage::javaScriptConfirm(const QUrl &securityOrigin, const QString &msg)
{
    // Also asked before unloading a page: answering yes lets a new query leave it.
    return m_silent || QWebEnginePage::javaScriptConfirm(securityOrigin, msg);
}

bool WebPage::javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                               QString *result)
{
    if (m_silent) {
        return false;
    }
    return QWebEnginePage::javaScriptPrompt(securityOrigin, msg, defaultValue, result);
}

void WebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int,
                                       const QString &sourceID)
{
    // A page could fake this source id; the worst it gains is one extra harvest.
    if (sourceID == QStringLiteral("userscript:") + DocumentReadyScriptName) {
        emit documentReady();
        return;
    }
    qCDebug(lcPage) << "console:" << message;
}
