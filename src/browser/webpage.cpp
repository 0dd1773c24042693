#include "webpage.h"

#include "pagescripts.h"
#include "wallrules.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QWebEngineFullScreenRequest>
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
#include <QWebEnginePermission>
#endif
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

Q_LOGGING_CATEGORY(lcPage, "korvela.browser.page", QtWarningMsg)

namespace {
const QString WatchScriptName = QStringLiteral("korvela-watch");

// Qt asks the engine's before-unload question through the confirm hook, in words translated by
// the translators installed when it asks: so they are looked up at each question, never kept.
QString beforeUnloadQuestion()
{
    return QCoreApplication::translate(
        "QWebEnginePage", "Are you sure you want to leave this page? Changes that you made may not be saved.");
}

QString newToken()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QString token;
    for (const quint32 word : words) {
        token += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0'));
    }
    return token;
}

} // namespace

WebPage::WebPage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent), m_token(newToken())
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

    installWatchScript();
    denyRequests();
}

bool WebPage::isNavigationAllowed(const QUrl &url)
{
    const QString scheme = url.scheme();
    return scheme == u"http" || scheme == u"https" || url == QUrl(QStringLiteral("about:blank"));
}

void WebPage::installWatchScript()
{
    QWebEngineScript script;
    script.setName(WatchScriptName);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(false);
    // Only our script knows the token, so the page cannot raise its reports.
    script.setSourceCode(PageScripts::watchScript(QStringLiteral("console.log('%1 ' + kind + ' ' + id)").arg(m_token)));
    scripts().insert(script);
}

void WebPage::denyRequests()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Qt 6.8 asks through a permission object and deprecates the feature signal.
    connect(this, &QWebEnginePage::permissionRequested, this,
            [](QWebEnginePermission permission) { permission.deny(); });
#else
    connect(this, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl &origin, Feature feature) {
        setFeaturePermission(origin, feature, PermissionDeniedByUser);
    });
#endif
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
    // Left unanswered, a challenge is answered with empty credentials. A null authenticator
    // refuses it, and the page shows what the server sends with the refusal.
    connect(this, &QWebEnginePage::authenticationRequired, this,
            [](const QUrl &, QAuthenticator *authenticator) { *authenticator = QAuthenticator(); });
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
            [](const QUrl &, QAuthenticator *authenticator, const QString &) { *authenticator = QAuthenticator(); });
    // Unanswered, certificate errors are refused by the engine without a dialog.
}

bool WebPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame)
{
    const bool allowed = isNavigationAllowed(url);
    if (!allowed) {
        qCDebug(lcPage) << "navigation refused:" << url.scheme() << (isMainFrame ? "main frame" : "frame");
        return false;
    }
    if (!isMainFrame && isVerificationAddress(url)) {
        emit verificationFrameRequested(url);
    }
    return true;
}

QWebEnginePage *WebPage::createWindow(WebWindowType)
{
    // Neither the hidden page nor the wall window has room for a second window.
    emit newWindowRefused();
    return nullptr;
}

QStringList WebPage::chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                                 const QStringList &acceptedMimeTypes)
{
    if (!dialogsShown()) {
        return {};
    }
    return QWebEnginePage::chooseFiles(mode, oldFiles, acceptedMimeTypes);
}

void WebPage::javaScriptAlert(const QUrl &securityOrigin, const QString &msg)
{
    if (dialogsShown()) {
        QWebEnginePage::javaScriptAlert(securityOrigin, msg);
    }
}

bool WebPage::javaScriptConfirm(const QUrl &securityOrigin, const QString &msg)
{
    // The engine asks its question before leaving through this hook too, in words a page can copy.
    // A leaving of the program's own, or of the user's in the wall window, is never held up.
    if ((m_programLeaving || m_shownToUser) && msg == beforeUnloadQuestion()) {
        return true;
    }
    if (!dialogsShown()) {
        // A page's question gets no, whatever its words.
        return false;
    }
    return QWebEnginePage::javaScriptConfirm(securityOrigin, msg);
}

bool WebPage::javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                               QString *result)
{
    if (!dialogsShown()) {
        return false;
    }
    return QWebEnginePage::javaScriptPrompt(securityOrigin, msg, defaultValue, result);
}

void WebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int,
                                       const QString &sourceID)
{
    // "<token> <kind> <document>": a page may copy the source id, never the token.
    const QString prefix = m_token + u' ';
    if (message.startsWith(prefix)) {
        if (const std::optional<PageScripts::Report> report = PageScripts::reportOf(message.mid(prefix.size()))) {
            switch (report->kind) {
            case PageScripts::Report::Kind::Created:
                emit documentCreated(report->document);
                break;
            case PageScripts::Report::Kind::Ready:
                emit documentReady(report->document);
                break;
            case PageScripts::Report::Kind::LinksChanged:
                emit linksChanged(report->document);
                break;
            }
        }
        return;
    }
    qCDebug(lcPage) << "console:" << sourceID << message;
}
