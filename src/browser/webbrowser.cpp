#include "webbrowser.h"

#include "browsererror.h"
#include "searchaddress.h"
#include "webpage.h"

#include <QChildEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLayout>
#include <QLoggingCategory>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>

Q_LOGGING_CATEGORY(lcBrowser, "korvela.browser", QtWarningMsg)

namespace {
// net::ERR_ABORTED: the load gave way to another navigation or a stop.
constexpr int AbortedError = -3;

bool isBlank(const QUrl &url)
{
    return url == QUrl(blankAddress());
}

std::optional<LinkSnapshot> snapshotOf(const QVariant &result)
{
    if (result.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    const QJsonObject json = QJsonDocument::fromJson(result.toString().toUtf8()).object();
    if (!json.value(QStringLiteral("links")).isArray()) {
        return std::nullopt;
    }
    const QJsonArray pairs = json.value(QStringLiteral("links")).toArray();
    LinkSnapshot snapshot{
        json.value(QStringLiteral("doc")).toString(), {}, json.value(QStringLiteral("error")).toBool()};
    snapshot.links.reserve(pairs.size());
    for (const QJsonValue &pair : pairs) {
        const QJsonArray fields = pair.toArray();
        snapshot.links.append({fields.at(0).toString(), fields.at(1).toString()});
    }
    return snapshot;
}

LoadEnd loadEndOf(const QWebEngineLoadingInfo &info)
{
    LoadEnd end{info.url()};
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        end.outcome = LoadEnd::Outcome::Succeeded;
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        end.outcome = LoadEnd::Outcome::Stopped;
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
    case QWebEngineLoadingInfo::LoadStartedStatus:
        if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
            end.outcome = LoadEnd::Outcome::HttpError;
            end.httpStatus = info.errorCode();
        } else if (info.errorCode() == AbortedError) {
            end.outcome = LoadEnd::Outcome::Stopped;
        } else {
            end.outcome = LoadEnd::Outcome::NoAnswer;
        }
        break;
    }
    return end;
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

    connect(m_page.get(), &QWebEnginePage::loadingChanged, this, &WebBrowser::handleLoadingChanged);
    connect(m_page.get(), &QWebEnginePage::urlChanged, this, [this](const QUrl &url) {
        if (!isBlank(url)) {
            post([url](BrowserEvents *events) { events->addressChanged(url); });
        }
    });
    connect(m_page.get(), &WebPage::documentCreated, this, [this](const QString &document) {
        post([document](BrowserEvents *events) { events->documentCreated(document); });
    });
    connect(m_page.get(), &WebPage::documentReady, this, [this](const QString &document) {
        post([document](BrowserEvents *events) { events->documentReady(document); });
    });
    connect(m_page.get(), &WebPage::linksChanged, this, [this](const QString &document) {
        post([document](BrowserEvents *events) { events->linksChanged(document); });
    });
    connect(m_page.get(), &WebPage::verificationFrameRequested, this,
            [this] { post([](BrowserEvents *events) { events->verificationFrameSeen(); }); });
    connect(m_page.get(), &QWebEnginePage::renderProcessTerminated, this,
            [this] { post([](BrowserEvents *events) { events->rendererGone(); }); });
    connect(m_page.get(), &WebPage::newWindowRequested, this, [this](bool *cancel) {
        if (m_events) {
            m_events->newWindowRequested(cancel);
        }
    });
}

WebBrowser::~WebBrowser()
{
    // The page answers its pending script calls as it goes; none of those answers may reach anyone.
    m_events = nullptr;
    m_page->disconnect(this);
}

template <typename Report> void WebBrowser::post(Report report)
{
    QTimer::singleShot(0, this, [this, report] {
        if (m_events) {
            report(m_events);
        }
    });
}

void WebBrowser::setEvents(BrowserEvents *events)
{
    m_events = events;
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

void WebBrowser::Navigate(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || !WebPage::isNavigationAllowed(url)) {
        throw BrowserError("address refused");
    }
    m_target = url;
    // The page may ask before it is left; this leaving is the program's own.
    m_page->setProgramLeaving(true);
    m_targetStartReported = false;
    m_targetStartFromEngine = false;
    m_page->load(url);
    if (m_engineLoading && !isBlank(url)) {
        // The engine reports the start of a load only when it was not loading already (our own
        // blank step may still be under way): the start is reported here instead.
        m_targetStartReported = true;
        post([url](BrowserEvents *events) { events->loadStarted(url); });
    }
}

void WebBrowser::Stop()
{
    m_page->triggerAction(QWebEnginePage::Stop);
}

void WebBrowser::handleLoadingChanged(const QWebEngineLoadingInfo &info)
{
    qCDebug(lcBrowser) << "load" << info.status() << info.url() << info.errorDomain() << info.errorCode();
    const bool started = info.status() == QWebEngineLoadingInfo::LoadStartedStatus;
    m_engineLoading = started;
    const bool programLeaving = m_page->isProgramLeaving();
    if (started && info.url() == m_target) {
        // The question before leaving, if any, has been asked and answered.
        m_page->setProgramLeaving(false);
        m_targetStartReported = true;
        m_targetStartFromEngine = true;
    }
    // The blank page is the program's own step between pages; a page that goes there itself has
    // left its results all the same.
    if (isBlank(info.url()) && (isBlank(m_target) || programLeaving)) {
        if (isBlank(m_target)) {
            return;
        }
        // The engine may fold the target's load into our blank step: it then reports the step's
        // start and end only, the end on the blank page when the target never became a page (a
        // download, an empty answer).
        const QUrl url = m_target;
        if (started && !m_targetStartReported) {
            m_targetStartReported = true;
            post([url](BrowserEvents *events) { events->loadStarted(url); });
        } else if (!started && m_targetStartReported && !m_targetStartFromEngine) {
            post([url](BrowserEvents *events) { events->loadEnded(LoadEnd{url, LoadEnd::Outcome::Stopped}); });
        }
        return;
    }
    if (started) {
        const QUrl url = info.url();
        post([url](BrowserEvents *events) { events->loadStarted(url); });
    } else {
        const LoadEnd end = loadEndOf(info);
        post([end](BrowserEvents *events) { events->loadEnded(end); });
    }
}

void WebBrowser::readLinks(quint64 readId)
{
    m_page->runJavaScript(WebPage::linksScript(), QWebEngineScript::ApplicationWorld,
                          [this, readId](const QVariant &result) {
                              if (!m_events) {
                                  return;
                              }
                              const std::optional<LinkSnapshot> snapshot = snapshotOf(result);
                              qCDebug(lcBrowser) << "links read:" << (snapshot ? snapshot->links.size() : -1)
                                                 << "error page:" << (snapshot && snapshot->errorPage);
                              post([readId, snapshot](BrowserEvents *events) { events->linksRead(readId, snapshot); });
                          });
}

QUrl WebBrowser::currentUrl() const
{
    return m_page->url();
}

qint64 WebBrowser::renderProcessPid() const
{
    return m_page->renderProcessPid();
}

QWidget *WebBrowser::lendView()
{
    m_viewLent = true;
    // The user is at work on the page now: its dialogs show.
    m_page->setShownToUser(true);
    setViewInput(true);
    return m_view.get();
}

void WebBrowser::returnView()
{
    if (!m_viewLent) {
        return;
    }
    m_viewLent = false;
    m_page->setShownToUser(false);
    layout()->addWidget(m_view.get());
    setViewInput(false);
    m_view->show();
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
