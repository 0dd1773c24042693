#include "webbrowser.h"

#include "browsererror.h"
#include "webpage.h"

#include <QChildEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLayout>
#include <QLoggingCategory>
#include <QPointer>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>

Q_LOGGING_CATEGORY(lcBrowser, "korvela.browser", QtWarningMsg)

namespace {
const QUrl BlankUrl(QStringLiteral("about:blank"));

QVector<LinkRecord> linksFromJson(const QJsonArray &pairs)
{
    QVector<LinkRecord> links;
    links.reserve(pairs.size());
    for (const QJsonValue &pair : pairs) {
        const QJsonArray fields = pair.toArray();
        links.append({fields.at(0).toString(), fields.at(1).toString()});
    }
    return links;
}
} // namespace

WebBrowser::WebBrowser(QWidget *parent) : QWidget(parent)
{
    // No storage name: off the record, so no cookies, cache or storage reach the disk. A login
    // made in the wall window lives in this profile's memory and ends with the program.
    m_profile = std::make_unique<QWebEngineProfile>();
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_profile->setSpellCheckEnabled(false);
    connect(m_profile.get(), &QWebEngineProfile::downloadRequested, this,
            [](QWebEngineDownloadRequest *download) { download->cancel(); });

    m_page = std::make_unique<WebPage>(m_profile.get());
    m_view = std::make_unique<QWebEngineView>(this);
    m_view->setPage(m_page.get());
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_view->installEventFilter(this);
    setViewInput(false);
    setFocusPolicy(Qt::NoFocus);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view.get());

    m_settleTimer.setSingleShot(true);
    m_settleTimer.setInterval(SettleMs);
    connect(&m_settleTimer, &QTimer::timeout, this, &WebBrowser::handleSettled);
    m_watchTimer.setSingleShot(true);
    m_watchTimer.setInterval(WatchMs);
    connect(&m_watchTimer, &QTimer::timeout, this, &WebBrowser::handleWatchTime);
    m_changeNoticeTimer.setSingleShot(true);
    connect(&m_changeNoticeTimer, &QTimer::timeout, this, [this] {
        m_sinceChangeNotice.restart();
        readLinks();
    });

    connect(m_page.get(), &QWebEnginePage::loadingChanged, this, &WebBrowser::handleLoadingChanged);
    connect(m_page.get(), &WebPage::documentReady, this, &WebBrowser::handleDocumentReady);
    connect(m_page.get(), &WebPage::linksChanged, this, &WebBrowser::handleLinksChanged);
    connect(m_page.get(), &WebPage::verificationFrameRequested, this, [this] { m_verificationFrameSeen = true; });
    connect(m_page.get(), &WebPage::newWindowRequested, this, &WebBrowser::NewWindow2);
}

WebBrowser::~WebBrowser()
{
    // The page answers its pending script calls as it goes; none of those answers may reach us.
    ++m_readGeneration;
}

bool WebBrowser::eventFilter(QObject *watched, QEvent *event)
{
    // The engine adds its render widget later and makes it focusable; keep it out of the tab chain
    // while the page is hidden.
    if (watched == m_view.get() && event->type() == QEvent::ChildPolished && !m_viewLent) {
        if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child())) {
            child->setFocusPolicy(Qt::NoFocus);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void WebBrowser::setState(LoadState state)
{
    m_state = state;
    if (state != LoadState::Settling) {
        m_settleTimer.stop();
    }
}

bool WebBrowser::Busy() const
{
    switch (m_state) {
    case LoadState::Navigating:
    case LoadState::Loading:
    case LoadState::Settling:
    case LoadState::Wall:
        return true;
    case LoadState::Idle:
    case LoadState::Done:
        break;
    }
    return false;
}

void WebBrowser::Navigate(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || !WebPage::isNavigationAllowed(url)) {
        throw BrowserError("address refused");
    }
    leaveDocument();
    m_target = url;
    if (url != BlankUrl) {
        m_searchAddress = url;
    }
    // Busy from this moment: the engine reports the start of the load only later.
    setState(LoadState::Navigating);
    m_page->load(url);
}

void WebBrowser::leaveDocument()
{
    // Links read, or still being read, from the document being left must not pass for the next
    // one's: a walk over them would list old titles and stop the new load at the first.
    m_links.reset();
    ++m_readGeneration;
    switchDocument(QString());
    m_verificationFrameSeen = false;
    m_watchTimer.stop();
}

void WebBrowser::switchDocument(const QString &document)
{
    if (!m_document.isEmpty()) {
        m_staleDocuments.insert(m_document);
    }
    m_document = document;
    m_readySeen = false;
    m_watching = false;
    m_changeNoticeTimer.stop();
    m_sinceChangeNotice.invalidate();
}

void WebBrowser::Stop()
{
    m_page->triggerAction(QWebEnginePage::Stop);
    // The engine reports the end of a stopped load only later; the load is over now.
    if (Busy()) {
        setState(LoadState::Done);
    }
}

void WebBrowser::abandonSearch()
{
    m_page->triggerAction(QWebEnginePage::Stop);
    ++m_readGeneration;
    m_watchTimer.stop();
    endWatch();
    setState(LoadState::Idle);
}

void WebBrowser::handleLoadingChanged(const QWebEngineLoadingInfo &info)
{
    const bool blank = info.url() == BlankUrl;
    qCDebug(lcBrowser) << "load" << info.status() << info.url() << int(m_state);
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        // The blank page each query passes first is no load of the search; a blank page the page
        // itself goes to is.
        if (blank && m_state == LoadState::Navigating && m_target != BlankUrl) {
            return;
        }
        m_loadUrl = info.url();
        m_links.reset();
        ++m_readGeneration;
        m_verificationFrameSeen = false;
        m_watchTimer.stop();
        setState(LoadState::Loading);
        emit DownloadBegin();
        return;
    }
    // A load that ends before the engine said it started is the end of the document being left,
    // or of the blank step, as is a blank end while the page is elsewhere; a given-up search
    // reports nothing more.
    const bool blankStepEnded = blank && m_loadUrl != BlankUrl && m_page->url() != BlankUrl;
    if (m_state == LoadState::Navigating || m_state == LoadState::Idle || blankStepEnded) {
        return;
    }
    if (m_state == LoadState::Loading) {
        setState(LoadState::Settling);
        m_settleTimer.start();
    }
    m_watchTimeOver = false;
    m_watchTimer.start();
    readLinks(true);
}

bool WebBrowser::adoptDocument(const QString &document)
{
    if (document.isEmpty()) {
        // A document our script never ran in (an error page): it has no links of an earlier search.
        return true;
    }
    if (m_staleDocuments.contains(document)) {
        return false;
    }
    if (document != m_document) {
        switchDocument(document);
    }
    return true;
}

void WebBrowser::handleDocumentReady(const QString &document)
{
    // One ready per document; the watch starts with it, not while the document is still parsed.
    if (!adoptDocument(document) || m_readySeen || m_state == LoadState::Idle) {
        return;
    }
    m_readySeen = true;
    m_watching = true;
    readLinks();
}

void WebBrowser::handleLinksChanged(const QString &document)
{
    if (!m_watching || document != m_document) {
        return;
    }
    if (m_state == LoadState::Settling) {
        m_settleTimer.start();
    }
    if (m_changeNoticeTimer.isActive()) {
        return;
    }
    if (!m_sinceChangeNotice.isValid() || m_sinceChangeNotice.elapsed() >= ChangeNoticeMs) {
        m_sinceChangeNotice.restart();
        readLinks();
    } else {
        m_changeNoticeTimer.start(int(ChangeNoticeMs - m_sinceChangeNotice.elapsed()));
    }
}

void WebBrowser::handleSettled()
{
    if (m_state != LoadState::Settling) {
        return;
    }
    const WallKind kind = wallKindOf(m_page->url(), m_searchAddress, m_verificationFrameSeen);
    if (kind != WallKind::None) {
        setState(LoadState::Wall);
        emit WallDetected(kind);
        return;
    }
    setState(LoadState::Done);
    // One more harvest, now that the browser is idle, shows the search as finished.
    readLinks();
}

void WebBrowser::handleWatchTime()
{
    m_watchTimeOver = true;
    // A user may take minutes to pass a wall shown in its window.
    if (m_viewLent) {
        return;
    }
    handleSettled();
    endWatch();
}

void WebBrowser::endWatch()
{
    m_watching = false;
    m_changeNoticeTimer.stop();
    m_page->runJavaScript(WebPage::endWatchScript(), QWebEngineScript::ApplicationWorld);
}

void WebBrowser::readLinks(bool atLoadEnd)
{
    emit linksReadStarted();
    QPointer<WebBrowser> self(this);
    const quint64 generation = m_readGeneration;
    m_page->runJavaScript(WebPage::linksScript(), QWebEngineScript::ApplicationWorld,
                          [self, generation, atLoadEnd](const QVariant &result) {
                              if (!self || self->m_readGeneration != generation) {
                                  return;
                              }
                              self->takeSnapshot(snapshotOf(result), atLoadEnd);
                          });
}

std::optional<WebBrowser::Snapshot> WebBrowser::snapshotOf(const QVariant &result)
{
    if (result.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    const QJsonObject json = QJsonDocument::fromJson(result.toString().toUtf8()).object();
    if (!json.value(QStringLiteral("links")).isArray()) {
        return std::nullopt;
    }
    return Snapshot{json.value(QStringLiteral("doc")).toString(),
                    linksFromJson(json.value(QStringLiteral("links")).toArray())};
}

void WebBrowser::takeSnapshot(const std::optional<Snapshot> &snapshot, bool atLoadEnd)
{
    if (snapshot && adoptDocument(snapshot->document)) {
        m_links = snapshot->links;
    } else {
        // No document of this search: the load ended on nothing new (a download, an aborted
        // navigation), or the renderer is gone. Nothing will be drawn.
        m_links.reset();
        if (atLoadEnd && m_state == LoadState::Settling) {
            setState(LoadState::Done);
        }
    }
    qCDebug(lcBrowser) << "links read:" << (m_links ? m_links->size() : -1);
    // Out of the engine's callback: the harvest processes events, which must not run inside it.
    QPointer<WebBrowser> self(this);
    const quint64 generation = m_readGeneration;
    QTimer::singleShot(0, this, [self, generation] {
        if (self && self->m_readGeneration == generation) {
            emit self->DownloadComplete();
        }
    });
}

QWidget *WebBrowser::lendView()
{
    m_viewLent = true;
    setViewInput(true);
    return m_view.get();
}

void WebBrowser::returnView()
{
    if (!m_viewLent) {
        return;
    }
    m_viewLent = false;
    layout()->addWidget(m_view.get());
    setViewInput(false);
    m_view->show();
    if (m_watchTimeOver && m_watching) {
        handleSettled();
        endWatch();
    }
}

void WebBrowser::setViewInput(bool enabled)
{
    // Hidden, nobody sees or uses the page: neither it nor its widgets take the focus or input.
    const Qt::FocusPolicy policy = enabled ? Qt::StrongFocus : Qt::NoFocus;
    m_view->setEnabled(enabled);
    m_view->setFocusPolicy(policy);
    const QList<QWidget *> children = m_view->findChildren<QWidget *>();
    for (QWidget *child : children) {
        child->setFocusPolicy(policy);
    }
}

bool WebBrowser::Silent() const
{
    return m_page->isSilent();
}

void WebBrowser::setSilent(bool silent)
{
    m_page->setSilent(silent);
}

int WebBrowser::linksLength() const
{
    if (!m_links) {
        throw BrowserError("no document");
    }
    return int(m_links->size());
}

const LinkRecord &WebBrowser::link(int index) const
{
    if (!m_links) {
        throw BrowserError("no document");
    }
    if (index < 0 || index >= m_links->size()) {
        throw BrowserError("link index out of range");
    }
    return m_links->at(index);
}

QString WebBrowser::linkHref(int index) const
{
    return link(index).href;
}

QString WebBrowser::linkInnerText(int index) const
{
    return link(index).innerText;
}
