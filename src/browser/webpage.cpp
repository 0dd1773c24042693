#include "webpage.h"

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

// A text as a JavaScript string literal.
QString jsonString(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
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
  // What the last read delivered, so the next one takes only what follows the first link that
  // changed: document.links in order, each delivered link with its index.
  var reads = { dirtyFrom: 0, index: new WeakMap(), last: null };
  window.korvelaReads = reads;
  function dirty(from) { if (from < reads.dirtyFrom) { reads.dirtyFrom = from; } }
  function linkOf(node) {
    if (node && node.nodeType !== 1) { node = node.parentNode; }
    return node && node.nodeType === 1 ? node.closest(selector) : null;
  }
  function holdsLink(node) {
    return node.nodeType === 1 && (node.matches(selector) || !!node.querySelector(selector));
  }
  // Each record costs a look at its own node and ancestors, never at the document's order: the
  // parser adds thousands of links a second. A link that arrives before the last delivered one
  // moves that one's index, which the next read sees; a delivered link that changes makes the read
  // start at it, and one that leaves (or moves) makes it take everything.
  function note(records) {
    var touched = false;
    for (var i = 0; i < records.length; ++i) {
      var r = records[i], link, at;
      if (r.type === 'attributes') {
        if (r.target.matches('a,area')) {
          touched = true;
          if ((at = reads.index.get(r.target)) !== undefined) { dirty(at); }
        }
        continue;
      }
      if (r.target.nodeName === 'STYLE' || (r.target.parentNode && r.target.parentNode.nodeName === 'STYLE')) {
        dirty(0);
      }
      if ((link = linkOf(r.target))) {
        touched = true;
        if ((at = reads.index.get(link)) !== undefined) { dirty(at); }
      }
      if (r.type !== 'childList') { continue; }
      for (var a = 0; !touched && a < r.addedNodes.length; ++a) { touched = holdsLink(r.addedNodes[a]); }
      for (var d = 0; d < r.removedNodes.length; ++d) {
        var gone = r.removedNodes[d];
        if (!holdsLink(gone)) { continue; }
        touched = true;
        if (reads.index.has(gone) || Array.prototype.some.call(gone.querySelectorAll(selector),
                                                               function (l) { return reads.index.has(l); })) {
          dirty(0);
        }
      }
    }
    return touched;
  }
  var last = 0, scheduled = false;
  function changed() {
    if (scheduled) { return; }
    var wait = last + 100 - Date.now();
    if (wait <= 0) { last = Date.now(); report('links'); return; }
    scheduled = true;
    setTimeout(function () { scheduled = false; last = Date.now(); report('links'); }, wait);
  }
  var observer = new MutationObserver(function (records) { if (note(records)) { changed(); } });
  var observing = false, counted = 0, poll = 0;
  function observe() {
    if (observing) { return; }
    observing = true;
    clearInterval(poll);
    observer.observe(document, { childList: true, subtree: true, characterData: true,
                                 attributes: true, attributeFilter: ['href'] });
  }
  // Until the first read or the end of the parse, a count of the links every 100 ms stands in for
  // the observer: its records of every node the parser adds double the parse of a large page, and
  // before a read nothing delivered can change. A body that arrives slowly still shows its first
  // results before it is parsed.
  poll = setInterval(function () {
    var count = document.links.length;
    if (count !== counted) { counted = count; changed(); }
  }, 100);
  // A read may come before the observer is told of the latest changes; the read covers them.
  reads.flush = function () { observe(); note(observer.takeRecords()); };
  // Style sheets change what a link's text reads as without a mutation of the link: a sheet that
  // arrives, leaves or is rewritten, and the end of the load, make the next read take every link.
  window.addEventListener('load', function () { dirty(0); }, { once: true });
  document.addEventListener('DOMContentLoaded', function () { observe(); report('ready'); }, { once: true });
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

QString WebPage::linksScript(const QString &knownDocument, int knownCount)
{
    // One JSON text crosses from the renderer far faster than as many values as there are links.
    // The reader names the document and how many of its links it holds; the answer holds the links
    // from the first one that may differ ("from"), and the document's count. The last link held
    // is always taken again: the parser lengthens the text of the link it is in without a record.
    static const QString script =
        QStringLiteral("(function (known, held) {"
                       "  var links = document.links, count = links.length, reads = window.korvelaReads;"
                       "  var doc = String(window.korvelaDocument || ''), from = 0;"
                       "  if (reads) { reads.flush(); }"
                       "  var sheets = document.styleSheets.length;"
                       "  if (reads && doc !== '' && known === doc && reads.sheets === sheets &&"
                       "      (held === 0 || links[held - 1] === reads.last)) {"
                       "    from = Math.max(0, Math.min(reads.dirtyFrom, held - 1, count));"
                       "  }"
                       "  if (reads) { reads.sheets = sheets; }"
                       "  var pairs = new Array(count - from);"
                       "  for (var i = from; i < count; ++i) {"
                       "    var a = links[i];"
                       "    pairs[i - from] = [String(a.href), String(a.innerText)];"
                       "    if (reads) { reads.index.set(a, i); }"
                       "  }"
                       "  if (reads) { reads.dirtyFrom = Infinity; reads.last = count ? links[count - 1] : null; }"
                       "  return JSON.stringify({ doc: doc, from: from, count: count, links: pairs,"
                       "                          error: location.protocol === 'chrome-error:', url: location.href });"
                       "})(%1, %2)");
    return script.arg(jsonString(knownDocument)).arg(knownCount);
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
