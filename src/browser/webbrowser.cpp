#include "webbrowser.h"

#include "browsererror.h"
#include "webpage.h"

#include <QChildEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>

Q_LOGGING_CATEGORY(lcBrowser, "korvela.browser", QtWarningMsg)

namespace {
// Every link of the document in order, as [href, innerText] pairs, in one call. One JSON text
// crosses from the renderer far faster than as many values as there are links.
const QString LinksScript = QStringLiteral(
    "(function () {"
    "  var links = document.links, pairs = new Array(links.length);"
    "  for (var i = 0; i < links.length; ++i) { pairs[i] = [String(links[i].href), String(links[i].innerText)]; }"
    "  return JSON.stringify(pairs);"
    "})()");

std::optional<QVector<WebBrowser::Link>> linksFromJson(const QVariant &result)
{
    if (result.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    const QJsonDocument json = QJsonDocument::fromJson(result.toString().toUtf8());
    if (!json.isArray()) {
        return std::nullopt;
    }
    const QJsonArray pairs = json.array();
    QVector<WebBrowser::Link> links;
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
    // No storage name: off the record, so no cookies, cache or storage reach the disk.
    m_profile = new QWebEngineProfile;
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_profile->setSpellCheckEnabled(false);
    connect(m_profile, &QWebEngineProfile::downloadRequested, this,
            [](QWebEngineDownloadRequest *download) { download->cancel(); });

    m_page = new WebPage(m_profile);
    m_view = new QWebEngineView(this);
    m_view->setPage(m_page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    // Nobody sees or uses the page: its widgets take neither the focus nor input.
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setEnabled(false);
    m_view->installEventFilter(this);
    setFocusPolicy(Qt::NoFocus);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    connect(m_page, &QWebEnginePage::loadStarted, this, [this] {
        m_navigationPending = false;
        leaveDocument();
        emit DownloadBegin();
    });
    connect(m_page, &QWebEnginePage::loadFinished, this, [this] {
        m_navigationPending = false;
        requestLinksSnapshot();
    });
    connect(m_page, &WebPage::documentReady, this, &WebBrowser::requestLinksSnapshot);
    connect(m_page, &WebPage::newWindowRequested, this, &WebBrowser::NewWindow2);
}

bool WebBrowser::eventFilter(QObject *watched, QEvent *event)
{
    // The engine adds its render widget later and makes it focusable; keep it out of the tab chain.
    if (watched == m_view && event->type() == QEvent::ChildPolished) {
        if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child())) {
            child->setFocusPolicy(Qt::NoFocus);
        }
    }
    return QWidget::eventFilter(watched, event);
}

WebBrowser::~WebBrowser()
{
    // The page answers its pending script calls as it goes; none of those answers may reach us.
    ++m_documentGeneration;
    delete m_view;
    delete m_page;
    delete m_profile;
}

void WebBrowser::Navigate(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || !WebPage::isNavigationAllowed(url)) {
        throw BrowserError("address refused");
    }
    leaveDocument();
    // Busy from this moment: the engine reports the start of the load only later.
    m_navigationPending = true;
    m_page->load(url);
}

void WebBrowser::leaveDocument()
{
    // Links read, or still being read, from the document being left must not pass for the next
    // one's: a walk over them would list old titles and stop the new load at the first.
    m_links.reset();
    m_stopped = false;
    ++m_documentGeneration;
}

void WebBrowser::Stop()
{
    m_page->triggerAction(QWebEnginePage::Stop);
    // The engine reports the end of a stopped load only later; the load is over now.
    m_stopped = true;
}

bool WebBrowser::Busy() const
{
    return (m_navigationPending || m_page->isLoading()) && !m_stopped;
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

const WebBrowser::Link &WebBrowser::link(int index) const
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

void WebBrowser::requestLinksSnapshot()
{
    qCDebug(lcBrowser).noquote() << "reading links of" << m_page->url().toString();
    QPointer<WebBrowser> self(this);
    const quint64 generation = m_documentGeneration;
    const auto current = [self, generation] { return self && self->m_documentGeneration == generation; };
    m_page->runJavaScript(LinksScript, QWebEngineScript::ApplicationWorld, [self, current](const QVariant &result) {
        if (!current()) {
            return;
        }
        // Empty when no document could be read (not there yet, or its renderer is gone).
        self->m_links = linksFromJson(result);
        qCDebug(lcBrowser) << "links read:" << (self->m_links ? self->m_links->size() : -1);
        // Out of the engine's callback: the harvest processes events, which must not run inside it.
        QTimer::singleShot(0, self, [self, current] {
            if (current()) {
                emit self->DownloadComplete();
            }
        });
    });
}
