#include "chromiumbrowser.h"

#include "cdppipe.h"
#include "chromiumcookies.h"
#include "chromiumguards.h"
#include "chromiumpage.h"

#include <QJsonArray>
#include <QPointer>
#include <QTimer>

// Hands the page's reports on to the search, and reads the cookie jar after each load: the
// browser tells of no cookie change.
class ChromiumBrowser::Events final : public PageEvents
{
public:
    explicit Events(ChromiumCookies &cookies) : m_cookies(cookies) {}
    PageEvents *receiver = nullptr;

    void loadStarted(const LoadStart &start) override
    {
        forward([&](PageEvents *e) { e->loadStarted(start); });
    }
    void loadEnded(const LoadEnd &end) override
    {
        m_cookies.refresh();
        forward([&](PageEvents *e) { e->loadEnded(end); });
    }
    void addressChanged(const QUrl &url) override
    {
        forward([&](PageEvents *e) { e->addressChanged(url); });
    }
    void documentCreated(const QString &document) override
    {
        forward([&](PageEvents *e) { e->documentCreated(document); });
    }
    void documentReady(const QString &document) override
    {
        forward([&](PageEvents *e) { e->documentReady(document); });
    }
    void linksChanged(const QString &document) override
    {
        forward([&](PageEvents *e) { e->linksChanged(document); });
    }
    void linksRead(quint64 readId, const std::optional<LinkSnapshot> &snapshot) override
    {
        forward([&](PageEvents *e) { e->linksRead(readId, snapshot); });
    }
    void errorPageShown(const QUrl &url) override
    {
        forward([&](PageEvents *e) { e->errorPageShown(url); });
    }
    void verificationFrameSeen(const QUrl &frame) override
    {
        forward([&](PageEvents *e) { e->verificationFrameSeen(frame); });
    }
    void rendererGone() override
    {
        forward([](PageEvents *e) { e->rendererGone(); });
    }
    void newWindowRefused(const QUrl &url) override
    {
        forward([&](PageEvents *e) { e->newWindowRefused(url); });
    }

private:
    template <typename Report> void forward(Report report)
    {
        if (receiver) {
            report(receiver);
        }
    }
    ChromiumCookies &m_cookies;
};

ChromiumBrowser::ChromiumBrowser(QObject *parent)
    : QObject(parent), m_process(std::make_unique<ChromiumProcess>()),
      m_page(std::make_unique<ChromiumPage>(*static_cast<CdpChannel *>(this))),
      m_guards(std::make_unique<ChromiumGuards>(*static_cast<CdpChannel *>(this))),
      m_cookies(std::make_unique<ChromiumCookies>(*static_cast<CdpChannel *>(this))),
      m_events(std::make_unique<Events>(*m_cookies))
{
    m_page->setEvents(m_events.get());
    connect(m_process.get(), &ChromiumProcess::ready, this, &ChromiumBrowser::handleStarted);
    connect(m_process.get(), &ChromiumProcess::failed, this, [this] {
        // A window that cannot open (no display, say) ends the wait at the wall as its close would.
        m_switch = Switch::None;
        if (std::exchange(m_shown, false)) {
            m_page->setPageShown(false);
            emit wallClosed();
        }
        emit failed(m_process->problemText());
    });
    connect(m_process.get(), &ChromiumProcess::gone, this, &ChromiumBrowser::handleGone);
    m_wallOptions.mode = ChromiumProcess::Mode::Visible;
    connect(m_page.get(), &ChromiumPage::ready, this, [this] {
        m_cookies->startWatching();
        const Switch done = std::exchange(m_switch, Switch::None);
        const QUrl address = std::exchange(m_carriedAddress, QUrl());
        // The page goes on where it was, unless the search has moved on meanwhile.
        if (done != Switch::None && !std::exchange(m_leaveAsked, false) && !m_page->hasWaitingOpen() &&
            !address.isEmpty()) {
            m_page->show(address);
        }
        emit ready();
    });
    connect(m_page.get(), &ChromiumPage::failed, this, &ChromiumBrowser::failed);
    // Reported in a turn of its own, as every page event is.
    connect(m_guards.get(), &ChromiumGuards::windowRefused, this,
            [this](const QUrl &url) { QTimer::singleShot(0, this, [this, url] { m_events->newWindowRefused(url); }); });
}

ChromiumBrowser::~ChromiumBrowser()
{
    // The browser goes last, after the page and the rest it would tell of its end.
    m_process->disconnect(this);
    if (CdpPipe *pipe = m_process->pipe()) {
        pipe->disconnect(this);
    }
    m_events->receiver = nullptr;
    m_page->setEvents(nullptr);
    m_cookies->setCookieEvents(nullptr);
}

void ChromiumBrowser::start(const ChromiumProcess::Options &options)
{
    m_options = options;
    m_options.mode = ChromiumProcess::Mode::Headless;
    m_wallOptions.screenSize = options.screenSize;
    m_wallOptions.language = options.language;
    m_startedVisible = false;
    m_process->start(m_options);
}

void ChromiumBrowser::setWallWindow(const QSize &window, const QSize &screen)
{
    m_wallOptions.windowSize = window;
    m_wallOptions.screenSize = screen;
}

void ChromiumBrowser::handleGone()
{
    CdpPipe *pipe = m_process->pipe();
    if (m_switch == Switch::None && m_shown && pipe && !pipe->hasExited() && !m_awaitedExit) {
        // Whether the user closed the window or the browser crashed, its exit tells; one that
        // does not come in time counts as the user's close.
        m_awaitedExit = true;
        const QPointer<CdpPipe> ended = pipe;
        const auto decide = [this, ended] {
            if (m_awaitedExit && m_process->pipe() == ended) {
                handleGone();
            }
        };
        connect(pipe, &CdpPipe::exited, this, decide, Qt::SingleShotConnection);
        QTimer::singleShot(CdpPipe::CloseStepMs, this, decide);
        return;
    }
    m_awaitedExit = false;
    m_cookies->stopWatching();
    const bool planned = m_switch != Switch::None;
    const bool closedByUser = !planned && m_shown && !(pipe && pipe->crashed());
    // A planned end, or the user's: the page is not gone for the search.
    m_page->handleGone(!planned && !closedByUser);
    if (!planned && m_shown) {
        // Closed or crashed, the window is gone: the next browser is headless.
        m_shown = false;
        m_page->setPageShown(false);
        m_carriedAddress.clear();
    }
    if (closedByUser) {
        emit wallClosed();
    }
    // A new browser, in the mode the page is to be in; the next search (and any command given
    // meanwhile) waits for it. Started from a later turn: the last one is still going.
    QTimer::singleShot(0, this, [this] {
        if (m_process->state() != ChromiumProcess::State::Running &&
            m_process->state() != ChromiumProcess::State::Starting) {
            m_startedVisible = m_shown;
            m_process->start(m_shown ? m_wallOptions : m_options);
        }
    });
}

void ChromiumBrowser::switchTo(Switch to)
{
    m_switch = to;
    m_leaveAsked = false;
    m_carriedAddress = m_page->address();
    // Commands wait for the next browser from here on.
    m_page->suspend();
    if (m_process->state() != ChromiumProcess::State::Running) {
        // Not running: the browser to come is started in the new mode, with the cookies carried
        // last. One starting now is closed once it is up.
        if (m_process->state() != ChromiumProcess::State::Starting) {
            handleGone();
        }
        return;
    }
    // The cookies of this browser go with the page; session cookies too.
    send(
        QStringLiteral("Storage.getCookies"), {}, {},
        [this](const CdpReply &reply) {
            m_carriedCookies = reply.result.value(QStringLiteral("cookies")).toArray();
            // The last reading of this browser: a cookie set since the one before (a login
            // just made in the window) is told before the next browser's jar becomes the baseline.
            if (reply.isResult()) {
                m_cookies->takeReading(m_carriedCookies);
            }
            m_process->close();
        },
        CdpChannel::CommandTimeoutMs);
}

bool ChromiumBrowser::isReady() const
{
    return m_page->isReady();
}

QString ChromiumBrowser::pageSession() const
{
    return m_page->sessionId();
}

quint64 ChromiumBrowser::send(const QString &method, const QJsonObject &params, const QString &sessionId, Reply done,
                              int timeoutMs)
{
    CdpPipe *pipe = m_process->pipe();
    if (!pipe || pipe->isGone()) {
        if (done) {
            QTimer::singleShot(0, this, [done] { done(CdpReply{}); });
        }
        return 0;
    }
    return pipe->send(method, params, sessionId, std::move(done), timeoutMs);
}

void ChromiumBrowser::handleStarted()
{
    CdpPipe *pipe = m_process->pipe();
    connect(pipe, &CdpPipe::event, this, &ChromiumBrowser::handleEvent, Qt::UniqueConnection);
    if (m_startedVisible != m_shown) {
        // Started before the page was shown (or hidden): again, in the mode it is to be in.
        m_switch = m_shown ? Switch::ToVisible : Switch::ToHeadless;
        m_process->close();
        return;
    }
    m_guards->install();
    const QJsonArray cookies = std::exchange(m_carriedCookies, {});
    if (cookies.isEmpty()) {
        attachPage();
        return;
    }
    // In before the page loads anything.
    send(
        QStringLiteral("Storage.setCookies"), {{QStringLiteral("cookies"), cookies}}, {},
        [this](const CdpReply &) { attachPage(); }, CdpChannel::CommandTimeoutMs);
}

void ChromiumBrowser::attachPage()
{
    send(
        QStringLiteral("Target.getTargets"), {}, {},
        [this](const CdpReply &reply) {
            const QJsonArray targets = reply.result.value(QStringLiteral("targetInfos")).toArray();
            for (const QJsonValue &target : targets) {
                const QJsonObject info = target.toObject();
                if (info.value(QStringLiteral("type")).toString() == u"page") {
                    m_pageTarget = info.value(QStringLiteral("targetId")).toString();
                    m_page->attach(m_pageTarget);
                    return;
                }
            }
            if (reply.outcome != CdpReply::Outcome::Gone) {
                emit failed(tr("浏览器没有可用的页面"));
            }
        },
        CdpChannel::CommandTimeoutMs);
}

void ChromiumBrowser::handleEvent(const QString &method, const QJsonObject &params, const QString &sessionId)
{
    if (method == u"Target.targetDestroyed" && sessionId.isEmpty() &&
        params.value(QStringLiteral("targetId")).toString() == m_pageTarget) {
        // The search's tab closed (the user's, in the window): its browser ends with it.
        m_process->close();
        return;
    }
    m_guards->handleEvent(method, params, sessionId);
    m_page->handleEvent(method, params, sessionId);
}

void ChromiumBrowser::setEvents(PageEvents *events)
{
    m_events->receiver = events;
}

void ChromiumBrowser::open(quint64 navigation, const QString &address)
{
    m_page->open(navigation, address);
}

void ChromiumBrowser::leave()
{
    m_leaveAsked = m_switch != Switch::None;
    m_page->leave();
}

void ChromiumBrowser::stop()
{
    m_page->stop();
}

void ChromiumBrowser::readLinks(quint64 readId)
{
    m_page->readLinks(readId);
}

void ChromiumBrowser::setPageShown(bool shown)
{
    if (shown == m_shown) {
        return;
    }
    m_shown = shown;
    m_page->setPageShown(shown);
    switchTo(shown ? Switch::ToVisible : Switch::ToHeadless);
}

void ChromiumBrowser::setCookieEvents(CookieEvents *events)
{
    m_cookies->setCookieEvents(events);
}

void ChromiumBrowser::putCookie(const QNetworkCookie &cookie)
{
    m_cookies->putCookie(cookie);
}

void ChromiumBrowser::deleteAllCookies()
{
    m_cookies->deleteAllCookies();
}
