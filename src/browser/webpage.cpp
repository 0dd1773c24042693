#include "webpage.h"

#include "wallrules.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QWebEngineFullScreenRequest>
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

// Runs at the creation of every main-frame document, in the isolated world: the page's scripts
// can neither see this source (nor so the token) nor reach its functions. It reports the
// document's creation, once when the DOM is parsed, and whenever the links change: results are often drawn by script
// long after the load. Reports come at most every 100 ms; the browser coalesces further.
QString watchScript(const QString &token)
{
    return QStringLiteral(R"JS((function () {
  // The blank page between pages has nothing to report.
  if (location.href === 'about:blank') { return; }
  var token = '%1';
  var id = Date.now().toString(36) + '-' + Math.random().toString(36).slice(2);
  window.korvelaDocument = id;
  function report(kind) { console.log(token + ' ' + kind + ' ' + id); }
  report('created');
  var selector = 'a[href],area[href]';
  function holdsLink(node) {
    if (node && node.nodeType === 3) { node = node.parentNode; }
    if (!node || node.nodeType !== 1) { return false; }
    return !!(node.closest(selector) || node.querySelector(selector));
  }
  function insideLink(node) {
    if (node && node.nodeType !== 1) { node = node.parentNode; }
    return !!(node && node.nodeType === 1 && node.closest(selector));
  }
  function touchesLinks(records) {
    for (var i = 0; i < records.length; ++i) {
      var r = records[i];
      if (r.type === 'attributes') {
        if (r.target.matches('a,area')) { return true; }
      } else if (r.type === 'characterData') {
        if (insideLink(r.target)) { return true; }
      } else {
        if (insideLink(r.target)) { return true; }
        for (var a = 0; a < r.addedNodes.length; ++a) { if (holdsLink(r.addedNodes[a])) { return true; } }
        for (var d = 0; d < r.removedNodes.length; ++d) { if (holdsLink(r.removedNodes[d])) { return true; } }
      }
    }
    return false;
  }
  var last = 0, scheduled = false;
  function changed() {
    if (scheduled) { return; }
    var wait = last + 100 - Date.now();
    if (wait <= 0) { last = Date.now(); report('links'); return; }
    scheduled = true;
    setTimeout(function () { scheduled = false; last = Date.now(); report('links'); }, wait);
  }
  // Watched from the start: a body that arrives slowly shows its first results before it is parsed.
  var observer = new MutationObserver(function (records) { if (touchesLinks(records)) { changed(); } });
  observer.observe(document, { childList: true, subtree: true, characterData: true,
                               attributes: true, attributeFilter: ['href'] });
  document.addEventListener('DOMContentLoaded', function () { report('ready'); }, { once: true });
})();)JS")
        .arg(token);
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

const QString &WebPage::linksScript()
{
    // One JSON text crosses from the renderer far faster than as many values as there are links.
    static const QString script = QStringLiteral(
        "(function () {"
        "  var links = document.links, pairs = new Array(links.length);"
        "  for (var i = 0; i < links.length; ++i) { pairs[i] = [String(links[i].href), String(links[i].innerText)]; }"
        "  return JSON.stringify({ doc: String(window.korvelaDocument || ''), links: pairs,"
        "                          error: location.protocol === 'chrome-error:' });"
        "})()");
    return script;
}

void WebPage::installWatchScript()
{
    QWebEngineScript script;
    script.setName(WatchScriptName);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(watchScript(m_token));
    scripts().insert(script);
}

void WebPage::denyRequests()
{
    connect(this, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl &origin, Feature feature) {
        setFeaturePermission(origin, feature, PermissionDeniedByUser);
    });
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
        emit verificationFrameRequested();
    }
    return true;
}

QWebEnginePage *WebPage::createWindow(WebWindowType)
{
    bool cancel = false;
    emit newWindowRequested(&cancel);
    // Neither the hidden page nor the wall window has room for a second window, so a request not
    // cancelled opens none either.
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
    const QStringList parts = message.split(u' ');
    if (parts.size() == 3 && parts.at(0) == m_token) {
        if (parts.at(1) == u"created") {
            emit documentCreated(parts.at(2));
        } else if (parts.at(1) == u"ready") {
            emit documentReady(parts.at(2));
        } else if (parts.at(1) == u"links") {
            emit linksChanged(parts.at(2));
        }
        return;
    }
    qCDebug(lcPage) << "console:" << sourceID << message;
}
