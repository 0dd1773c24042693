#include "webbrowser.h"

#include "browsererror.h"
#include "pagescripts.h"
#include "searchaddress.h"
#include "webpage.h"

#include <QChildEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLayout>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineCookieStore>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>

Q_LOGGING_CATEGORY(lcBrowser, "korvela.browser", QtWarningMsg)

namespace {
// net::ERR_ABORTED: the load gave way to another navigation or a stop.
constexpr int AbortedError = -3;

// The Chrome version the engine carries stays: sites choose what they serve by it.
QString withoutEngineToken(const QString &userAgent)
{
    static const QRegularExpression token(QStringLiteral("QtWebEngine/\\S*"));
    return QString(userAgent).remove(token).simplified();
}

bool isBlank(const QUrl &url)
{
    return url == QUrl(blankAddress());
}

LoadEnd loadEndOf(quint64 navigation, const QWebEngineLoadingInfo &info)
{
    LoadEnd end{navigation, info.url()};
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
    // A request with no language, or one that names Qt, stands out from every person's browser.
    m_profile->setHttpAcceptLanguage(QStringLiteral("zh-CN,zh;q=0.9"));
    m_profile->setHttpUserAgent(withoutEngineToken(m_profile->httpUserAgent()));
    connect(m_profile.get(), &QWebEngineProfile::downloadRequested, this,
            [](QWebEngineDownloadRequest *download) { download->cancel(); });
    // The program keeps a login itself, at the user's request; the profile writes nothing.
    QWebEngineCookieStore *cookies = m_profile->cookieStore();
    connect(cookies, &QWebEngineCookieStore::cookieAdded, this, [this](const QNetworkCookie &cookie) {
        if (m_cookieEvents) {
            m_cookieEvents->cookieAdded(cookie);
        }
    });
    connect(cookies, &QWebEngineCookieStore::cookieRemoved, this, [this](const QNetworkCookie &cookie) {
        if (m_cookieEvents) {
            m_cookieEvents->cookieRemoved(cookie);
        }
    });

    m_page = std::make_unique<WebPage>(m_profile.get());
    m_view = new QWebEngineView(this);
    m_view->setPage(m_page.get());
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_view->installEventFilter(this);
    setViewInput(false);
    setFocusPolicy(Qt::NoFocus);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    m_leaveLimit.setSingleShot(true);
    m_leaveLimit.setInterval(LeaveLimitMs);
    // A blank page that never comes (a page that will not be left) does not hold the next load.
    connect(&m_leaveLimit, &QTimer::timeout, this, &WebBrowser::handleBlankReached);

    connect(m_page.get(), &QWebEnginePage::loadingChanged, this, &WebBrowser::handleLoadingChanged);
    // The engine changes the page's address when a load commits (a redirect's end, a new
    // document) or the document moves within itself; never for an empty answer or a download.
    connect(m_page.get(), &QWebEnginePage::urlChanged, this, [this](const QUrl &url) {
        if (m_step != Step::Leaving && !isBlank(url)) {
            post([url](PageEvents *events) { events->addressChanged(url); });
        }
    });
    // What the page being left still says is not news of the next one.
    connect(m_page.get(), &WebPage::documentCreated, this, [this](const QString &document) {
        if (m_step != Step::Leaving) {
            enterDocument(document);
            post([document](PageEvents *events) { events->documentCreated(document); });
        }
    });
    connect(m_page.get(), &WebPage::documentReady, this, [this](const QString &document) {
        if (m_step != Step::Leaving) {
            enterDocument(document);
            m_documentParsed = true;
            post([document](PageEvents *events) { events->documentReady(document); });
        }
    });
    connect(m_page.get(), &WebPage::linksChanged, this, [this](const QString &document) {
        if (m_step != Step::Leaving) {
            post([document](PageEvents *events) { events->linksChanged(document); });
        }
    });
    connect(m_page.get(), &WebPage::verificationFrameRequested, this,
            [this](const QUrl &frame) { post([frame](PageEvents *events) { events->verificationFrameSeen(frame); }); });
    connect(m_page.get(), &QWebEnginePage::renderProcessTerminated, this,
            [this] { post([](PageEvents *events) { events->rendererGone(); }); });
    connect(m_page.get(), &WebPage::newWindowRefused, this,
            [this] { post([](PageEvents *events) { events->newWindowRefused(QUrl()); }); });
}

WebBrowser::~WebBrowser()
{
    // The page answers its pending script calls as it goes; none of those answers may reach anyone.
    m_events = nullptr;
    m_cookieEvents = nullptr;
    m_profile->cookieStore()->disconnect(this);
    m_page->disconnect(this);
    // The filter would run on a view half destroyed, and the view goes before its page, also when
    // it is lent.
    m_view->removeEventFilter(this);
    delete m_view;
}

template <typename Report> void WebBrowser::post(Report report)
{
    QTimer::singleShot(0, this, [this, report] {
        if (m_events) {
            report(m_events);
        }
    });
}

void WebBrowser::setEvents(PageEvents *events)
{
    m_events = events;
}

bool WebBrowser::eventFilter(QObject *watched, QEvent *event)
{
    // The engine adds its render widget later and makes it focusable; keep it out of the tab chain
    // while the page is hidden.
    if (watched == m_view && event->type() == QEvent::ChildPolished && !m_viewLent) {
        if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child())) {
            child->setFocusPolicy(Qt::NoFocus);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void WebBrowser::open(quint64 navigation, const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || isBlank(url) || !WebPage::isNavigationAllowed(url)) {
        throw BrowserError("address refused");
    }
    leaveFor(navigation, url);
}

void WebBrowser::leave()
{
    leaveFor(0, QUrl());
}

void WebBrowser::leaveFor(quint64 navigation, const QUrl &target)
{
    // The program leaves the load it was told of; whatever the engine says of it later is old news.
    closeReportedLoad();
    // The document read so far is left too; its links are not kept past it.
    m_read.clear();
    enterDocument(QString());
    m_navigation = navigation;
    m_target = target;
    m_step = Step::Leaving;
    // The page may ask before it is left; this leaving is the program's own.
    m_page->setProgramLeaving(true);
    m_page->load(QUrl(blankAddress()));
    m_leaveLimit.start();
}

void WebBrowser::handleBlankReached()
{
    if (m_step != Step::Leaving) {
        return;
    }
    m_leaveLimit.stop();
    m_page->setProgramLeaving(false);
    if (m_target.isEmpty()) {
        m_step = Step::Idle;
        return;
    }
    m_step = Step::Opening;
    m_page->load(m_target);
}

void WebBrowser::stop()
{
    if (m_step == Step::Leaving || m_step == Step::Opening) {
        // Stopped before it began: nothing of it is told, and nothing follows the blank page.
        m_target.clear();
        m_step = m_step == Step::Leaving ? Step::Leaving : Step::Idle;
    } else if (m_documentParsed) {
        // A parsed document loads only images and its own requests for more results, which the
        // engine's stop would cancel too.
        return;
    }
    m_page->triggerAction(QWebEnginePage::Stop);
}

void WebBrowser::handleLoadingChanged(const QWebEngineLoadingInfo &info)
{
    qCDebug(lcBrowser) << "load" << info.status() << info.url() << info.errorDomain() << info.errorCode() << "step"
                       << int(m_step);
    const bool started = info.status() == QWebEngineLoadingInfo::LoadStartedStatus;
    switch (m_step) {
    case Step::Leaving:
        // The page being left ends with the blank one: its own end may come first, or not at all.
        if (!started && isBlank(info.url())) {
            handleBlankReached();
        }
        return;
    case Step::Opening:
        m_step = Step::Loading;
        reportStart(m_navigation, started ? info.url() : m_target);
        if (!started) {
            // Over before the engine said it began: a download, an empty answer, a quick failure.
            m_step = Step::Idle;
            reportEnd(loadEndOf(m_navigation, info));
        }
        return;
    case Step::Loading:
        if (!started) {
            m_step = Step::Idle;
            reportEnd(loadEndOf(m_navigation, info));
        }
        return;
    case Step::Idle:
        if (started) {
            // A load of the page's own, or of the user's in the wall window.
            closeReportedLoad();
            reportStart(0, info.url());
        } else if (m_reportedOpen) {
            reportEnd(loadEndOf(m_reportedNavigation, info));
        }
        return;
    }
}

void WebBrowser::reportStart(quint64 navigation, const QUrl &url)
{
    // The load brings a document of its own; until it is created, none is parsed.
    enterDocument(QString());
    m_reportedOpen = true;
    m_reportedNavigation = navigation;
    m_reportedUrl = url;
    post([start = LoadStart{navigation, url}](PageEvents *events) { events->loadStarted(start); });
}

void WebBrowser::reportEnd(const LoadEnd &end)
{
    m_reportedOpen = false;
    post([end](PageEvents *events) { events->loadEnded(end); });
}

void WebBrowser::closeReportedLoad()
{
    if (m_reportedOpen) {
        reportEnd(LoadEnd{m_reportedNavigation, m_reportedUrl, LoadEnd::Outcome::Stopped});
    }
}

void WebBrowser::enterDocument(const QString &document)
{
    if (document == m_document && !document.isEmpty()) {
        return;
    }
    m_document = document;
    m_documentParsed = false;
    m_documentAnswered = false;
}

void WebBrowser::readLinks(quint64 readId)
{
    m_openReads.insert(readId);
    if (!m_documentAnswered) {
        // Some documents (plain text, a renderer stuck in a script) never answer: nothing to read.
        // One that answered before is only slow (a large page on a busy machine) and is awaited.
        QTimer::singleShot(ReadLimitMs, this, [this, readId] { answerRead(readId, std::nullopt); });
    }
    readLinksOnce(readId, true);
}

void WebBrowser::answerRead(quint64 readId, const std::optional<LinkSnapshot> &snapshot)
{
    if (m_openReads.remove(readId)) {
        post([readId, snapshot](PageEvents *events) { events->linksRead(readId, snapshot); });
    }
}

void WebBrowser::readLinksOnce(quint64 readId, bool retry)
{
    m_page->runJavaScript(m_read.script(), QWebEngineScript::ApplicationWorld,
                          [this, readId, retry](const QVariant &result) {
                              if (!m_events) {
                                  return;
                              }
                              std::optional<LinkSnapshot> snapshot;
                              bool errorPage = false;
                              if (result.typeId() == QMetaType::QString && m_read.apply(result.toString())) {
                                  snapshot = m_read.links();
                                  errorPage = m_read.isErrorPage();
                              } else {
                                  // What is held no longer matches what the page remembers: take the whole document.
                                  if (retry && result.typeId() == QMetaType::QString) {
                                      readLinksOnce(readId, false);
                                      return;
                                  }
                              }
                              qCDebug(lcBrowser) << "links read:" << (snapshot ? snapshot->links.size() : -1)
                                                 << "error page:" << errorPage;
                              if (errorPage) {
                                  // The engine's own page stands in for one that got no answer, sometimes without the
                                  // load's end saying so; it holds none of the page's links.
                                  const QUrl url = m_reportedUrl.isEmpty() ? m_target : m_reportedUrl;
                                  post([url](PageEvents *events) { events->errorPageShown(url); });
                                  snapshot.reset();
                              } else if (snapshot && !snapshot->document.isEmpty()) {
                                  enterDocument(snapshot->document);
                                  m_documentAnswered = true;
                              }
                              answerRead(readId, snapshot);
                          });
}

void WebBrowser::setPageShown(bool shown)
{
    // The user at work on the page sees its dialogs, and may leave it at his word.
    m_page->setShownToUser(shown);
}

qint64 WebBrowser::renderProcessPid() const
{
    return m_page->renderProcessPid();
}

ViewLoan WebBrowser::lendView()
{
    if (m_viewLent || !m_view) {
        return {};
    }
    m_viewLent = true;
    setViewInput(true);
    return ViewLoan(m_view, [browser = QPointer<WebBrowser>(this)] {
        if (browser) {
            browser->takeViewBack();
        }
    });
}

void WebBrowser::takeViewBack()
{
    if (!m_viewLent || !m_view) {
        return;
    }
    m_viewLent = false;
    layout()->addWidget(m_view);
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

void WebBrowser::setCookieEvents(CookieEvents *events)
{
    m_cookieEvents = events;
}

void WebBrowser::putCookie(const QNetworkCookie &cookie)
{
    // A cookie set with a domain is the whole domain's: one the engine reported as its host's alone
    // (no leading dot) goes in without one, for that host, or it would stand beside the host's own
    // next time the site sets it, and a __Host- cookie would be refused.
    QNetworkCookie put = cookie;
    QString host = cookie.domain();
    if (host.startsWith(u'.')) {
        host.remove(0, 1);
    } else {
        put.setDomain(QString());
    }
    const QUrl origin(
        QStringLiteral("%1://%2/").arg(cookie.isSecure() ? QStringLiteral("https") : QStringLiteral("http"), host));
    m_profile->cookieStore()->setCookie(put, origin);
}

void WebBrowser::deleteAllCookies()
{
    m_profile->cookieStore()->deleteAllCookies();
}

bool WebBrowser::Silent() const
{
    return m_page->isSilent();
}

void WebBrowser::setSilent(bool silent)
{
    m_page->setSilent(silent);
}
