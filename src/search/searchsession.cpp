#include "searchsession.h"

#include "titlerules.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSession, "korvela.search.session", QtWarningMsg)

struct SearchSession::Event
{
    enum class Kind {
        Start,
        Stop,
        Abandon,
        End,
        LoadStarted,
        LoadEnded,
        AddressChanged,
        DocumentCreated,
        DocumentReady,
        LinksChanged,
        LinksRead,
        VerificationFrame,
        ErrorPage,
        RendererGone,
        Alarm,
    };
    Kind kind;
    QUrl url = {};
    quint64 navigation = 0;
    LoadEnd end = {};
    QString document = {};
    quint64 readId = 0;
    std::optional<LinkSnapshot> snapshot = std::nullopt;
};

SearchSession::SearchSession(SearchBrowser &browser, SessionClock &clock, QObject *parent)
    : QObject(parent), m_browser(browser), m_clock(clock)
{
    m_browser.setEvents(this);
}

SearchSession::~SearchSession()
{
    m_clock.clearAlarm();
    m_browser.setEvents(nullptr);
}

bool SearchSession::Busy() const
{
    return !isOver();
}

void SearchSession::start(const QString &searchAddress)
{
    const quint64 navigation = m_navigation + 1;
    m_browser.open(navigation, searchAddress);
    handle({Event::Kind::Start, QUrl(searchAddress), navigation});
}

void SearchSession::stop()
{
    handle({Event::Kind::Stop});
}

void SearchSession::abandon()
{
    handle({Event::Kind::Abandon});
}

void SearchSession::end()
{
    handle({Event::Kind::End});
}

void SearchSession::loadStarted(const LoadStart &start)
{
    handle({Event::Kind::LoadStarted, start.url, start.navigation});
}

void SearchSession::loadEnded(const LoadEnd &end)
{
    handle({Event::Kind::LoadEnded, end.url, end.navigation, end});
}

void SearchSession::addressChanged(const QUrl &url)
{
    handle({Event::Kind::AddressChanged, url});
}

void SearchSession::documentCreated(const QString &document)
{
    handle({Event::Kind::DocumentCreated, {}, 0, {}, document});
}

void SearchSession::documentReady(const QString &document)
{
    handle({Event::Kind::DocumentReady, {}, 0, {}, document});
}

void SearchSession::linksChanged(const QString &document)
{
    handle({Event::Kind::LinksChanged, {}, 0, {}, document});
}

void SearchSession::linksRead(quint64 readId, const std::optional<LinkSnapshot> &snapshot)
{
    handle({Event::Kind::LinksRead, {}, 0, {}, {}, readId, snapshot});
}

void SearchSession::verificationFrameSeen(const QUrl &frame)
{
    handle({Event::Kind::VerificationFrame, frame});
}

void SearchSession::errorPageShown(const QUrl &url)
{
    handle({Event::Kind::ErrorPage, url});
}

void SearchSession::rendererGone()
{
    handle({Event::Kind::RendererGone});
}

void SearchSession::newWindowRefused(const QUrl &url)
{
    // Not part of a search's life: told whatever the search does.
    emit windowRefused(url);
}

template <typename Report> void SearchSession::report(Report report)
{
    // A report of an earlier search that a receiver overtook with a new query is not delivered.
    m_reports.emplace_back([this, report, navigation = m_navigation] {
        if (navigation == m_navigation) {
            report();
        }
    });
}

void SearchSession::handle(const Event &event)
{
    ++m_handleDepth;
    qCDebug(lcSession) << "event" << int(event.kind) << "in" << m_state << event.url << event.navigation;
    react(event);
    if (!isOver()) {
        armAlarm();
    }
    if (m_handleDepth == 1) {
        // Receivers that call back in queue their reports behind these, in order.
        for (std::size_t i = 0; i < m_reports.size(); ++i) {
            const std::function<void()> deliver = m_reports[i];
            deliver();
        }
        m_reports.clear();
    }
    --m_handleDepth;
}

void SearchSession::react(const Event &event)
{
    using Kind = Event::Kind;
    if (event.kind == Kind::Start) {
        // The user, if he sees the page, sees the new search there.
        const bool shown = isShown();
        m_navigation = event.navigation;
        m_searchAddress = event.url;
        m_pageAddress = QUrl();
        m_queriedLoad = true;
        m_redirectedTo = QUrl();
        m_lastLoad = LoadEnd{};
        m_loadOpen = false;
        m_pageAnswered = false;
        leaveDocument();
        dropReads();
        m_titles.clear();
        m_items.clear();
        m_openFrom = m_clock.now();
        m_loadEndedAt = m_titlesChangedAt = m_openFrom;
        m_state = shown ? State::WallLoading : State::Navigating;
        return;
    }
    // Finished is for good: nothing of that page counts until the next start.
    if (isOver()) {
        return;
    }
    switch (event.kind) {
    case Kind::Start:
        break;
    case Kind::Stop:
        // The user at work in the wall window is not stopped by the list.
        if (m_state == State::Navigating || m_state == State::Loading) {
            stopLoad();
        }
        break;
    case Kind::Abandon:
        if (isShown()) {
            finish(Finish::Abandoned);
        }
        break;
    case Kind::End:
        finish(Finish::Done);
        break;
    case Kind::LoadStarted:
        // Loads of an earlier query's navigation are not this search's.
        if (event.navigation == 0 || event.navigation == m_navigation) {
            beginLoad(LoadStart{event.navigation, event.url});
        }
        break;
    case Kind::LoadEnded:
        if ((event.navigation == 0 || event.navigation == m_navigation) && m_loadOpen) {
            m_loadOpen = false;
            handleLoadEnd(event.end);
        }
        break;
    case Kind::AddressChanged:
        m_pageAddress = event.url;
        if (isElsewhere(event.url, m_searchAddress) && isSentAway()) {
            leaveForElsewhere(event.url);
            break;
        }
        report([this, url = event.url] { emit pageAddressChanged(url); });
        break;
    case Kind::DocumentCreated:
        adoptDocument(event.document);
        if (event.document == m_document) {
            m_answerBegun = true;
        }
        break;
    case Kind::DocumentReady:
        adoptDocument(event.document);
        if (event.document == m_document) {
            m_answerBegun = true;
            m_documentParsed = true;
            // Titles listed while the document still arrived: its load is over for the search now.
            if (m_state == State::Loading && !m_titles.isEmpty()) {
                endLoad();
            } else {
                requestRead();
            }
        }
        break;
    case Kind::LinksChanged:
        if (event.document == m_document) {
            m_readWanted = true;
            readWhenDue();
        }
        break;
    case Kind::LinksRead:
        if (event.readId == m_readId) {
            m_readId = 0;
            handleLinksRead(event.snapshot);
        }
        break;
    case Kind::VerificationFrame:
        // A frame from elsewhere is no verification of the marketplace's.
        m_verificationFrame = m_verificationFrame || isSearchSite(event.url, m_searchAddress);
        break;
    case Kind::ErrorPage:
        // Shown for a load that got no answer, whatever end was told of it.
        if (m_titles.isEmpty() && !isShown()) {
            m_lastLoad = LoadEnd{m_navigation, event.url, LoadEnd::Outcome::NoAnswer};
            finish(Finish::Unreachable);
        }
        break;
    case Kind::RendererGone:
        finish(Finish::RendererGone);
        break;
    case Kind::Alarm:
        handleAlarm();
        break;
    }
}

bool SearchSession::isShown() const
{
    return m_state == State::Wall || m_state == State::WallLoading || m_state == State::WallSettling ||
           m_state == State::WallConfirming;
}

bool SearchSession::isOpening() const
{
    return m_state == State::Navigating || m_state == State::Loading || m_state == State::WallLoading;
}

bool SearchSession::isSettling() const
{
    return m_state == State::Settling || m_state == State::WallSettling;
}

bool SearchSession::isConfirming() const
{
    return m_state == State::Confirming || m_state == State::WallConfirming;
}

void SearchSession::enter(State hiddenState)
{
    if (!isShown()) {
        m_state = hiddenState;
        return;
    }
    switch (hiddenState) {
    case State::Navigating:
    case State::Loading:
        m_state = State::WallLoading;
        break;
    case State::Settling:
        m_state = State::WallSettling;
        break;
    case State::Confirming:
        m_state = State::WallConfirming;
        break;
    default:
        m_state = hiddenState;
        break;
    }
}

void SearchSession::showPage(WallKind kind)
{
    const bool wasShown = isShown();
    m_state = State::Wall;
    if (wasShown && kind == m_wallKind) {
        return;
    }
    m_wallKind = kind;
    if (!wasShown) {
        m_browser.setPageShown(true);
    }
    report([this, kind] { emit wallDetected(kind); });
}

void SearchSession::hidePage()
{
    switch (m_state) {
    case State::WallLoading:
        m_state = State::Loading;
        break;
    case State::WallConfirming:
        m_state = State::Confirming;
        break;
    default:
        m_state = State::Settling;
        break;
    }
    m_wallKind = WallKind::None;
    m_browser.setPageShown(false);
}

bool SearchSession::isSentAway() const
{
    return !isShown() || m_queriedLoad;
}

void SearchSession::leaveForElsewhere(const QUrl &address)
{
    if (!m_titles.isEmpty()) {
        // The titles came from the search's own page; where it went after them is not the search's.
        finish(Finish::Done);
        return;
    }
    m_redirectedTo = address;
    finish(Finish::Redirected);
}

void SearchSession::beginLoad(const LoadStart &start)
{
    const bool queried = start.navigation != 0;
    m_queriedLoad = queried;
    m_loadOpen = true;
    if (queried && (m_state == State::Settling || m_state == State::Confirming)) {
        // The user's stop came first and counted this load as ended.
        return;
    }
    // A document adopted since the query is the queried load's own; any other load leaves the page.
    if (!queried) {
        leaveDocument();
    }
    dropReads();
    if (isShown()) {
        // The user's work took its time; the page it leads to gets the whole limit from its start.
        m_openFrom = m_clock.now();
        m_state = State::WallLoading;
        return;
    }
    m_state = State::Loading;
    report([this] { emit loadBegan(); });
}

void SearchSession::handleLoadEnd(const LoadEnd &end)
{
    if (end.outcome == LoadEnd::Outcome::Succeeded || end.outcome == LoadEnd::Outcome::HttpError) {
        m_pageAnswered = true;
    }
    const bool failed = end.outcome == LoadEnd::Outcome::NoAnswer && m_titles.isEmpty();
    switch (m_state) {
    case State::Loading:
        m_lastLoad = end;
        if (failed) {
            finish(Finish::Unreachable);
        } else {
            endLoad();
        }
        break;
    case State::WallLoading:
        m_lastLoad = end;
        if (failed) {
            // The user sees the failure in the window and may try again there.
            m_state = State::Wall;
        } else {
            endLoad();
        }
        break;
    case State::Settling:
    case State::Confirming:
        // The engine's own word on a load the search counted as ended (the user's stop, the
        // first titles): how it ended still decides whether the page was opened.
        if (end.outcome != LoadEnd::Outcome::Stopped) {
            m_lastLoad = end;
            if (failed) {
                finish(Finish::Unreachable);
            }
        }
        break;
    default:
        break;
    }
}

void SearchSession::leaveDocument()
{
    if (!m_document.isEmpty()) {
        m_staleDocuments.insert(m_document);
    }
    m_document.clear();
    m_answerBegun = false;
    m_documentParsed = false;
    m_verificationFrame = false;
}

void SearchSession::dropReads()
{
    // A read of the document being left must not pass for the next one's.
    m_readId = 0;
    m_readWanted = false;
    m_readUrgent = false;
}

void SearchSession::endLoad()
{
    m_loadEndedAt = m_clock.now();
    enter(State::Settling);
    requestRead();
}

void SearchSession::stopLoad()
{
    // The user's word: a document still arriving is cut where it is.
    m_browser.stop();
    m_lastLoad = LoadEnd{m_navigation, m_pageAddress, LoadEnd::Outcome::Stopped};
    endLoad();
}

void SearchSession::adoptDocument(const QString &document)
{
    if (document.isEmpty() || document == m_document || m_staleDocuments.contains(document)) {
        return;
    }
    const bool replaced = !m_document.isEmpty();
    if (replaced) {
        m_staleDocuments.insert(m_document);
    }
    m_document = document;
    m_documentParsed = false;
    if (replaced && (m_state == State::Settling || m_state == State::Confirming)) {
        // The page came again as a new document while it settled (carried to another browser, or
        // reloaded by itself): what that one lists is still to come, so its quiet counts from here.
        m_titlesChangedAt = m_clock.now();
        m_state = State::Settling;
    }
}

void SearchSession::handleLinksRead(std::optional<LinkSnapshot> snapshot)
{
    if (snapshot && !snapshot->document.isEmpty()) {
        if (m_staleDocuments.contains(snapshot->document)) {
            snapshot.reset();
        } else {
            adoptDocument(snapshot->document);
        }
    }
    if (snapshot) {
        // Told by the document itself, so a read that overtakes the report of its address counts too.
        const QUrl where = snapshot->address.isEmpty() ? m_pageAddress : snapshot->address;
        if (isElsewhere(where, m_searchAddress)) {
            if (isSentAway()) {
                leaveForElsewhere(where);
                return;
            }
            // A step the user took in the wall window: its links are none of the search's.
            snapshot->links.clear();
        }
    }
    const bool confirming = isConfirming();
    const QStringList before = m_titles;
    takeTitles(snapshot);
    if (isOver()) {
        return;
    }
    if (confirming) {
        if (m_titles == before) {
            // A read asked for since this one (the confirmation's own, or a change's) may see more:
            // an answer that predates it confirms nothing. No answer at all is nothing to wait for.
            if (!m_readWanted || !snapshot) {
                judgeSettled(false);
            }
        } else if (isConfirming()) {
            enter(State::Settling);
        }
    }
    if (!isOver()) {
        if (m_readUrgent) {
            requestRead();
        } else {
            readWhenDue();
        }
    }
}

void SearchSession::requestRead()
{
    if (m_readId != 0) {
        // The answer in flight may predate what asked for this read: read again as soon as it
        // comes, without waiting out the spacing of change notices.
        m_readWanted = true;
        m_readUrgent = true;
        return;
    }
    m_readWanted = false;
    m_readUrgent = false;
    m_readId = ++m_readCounter;
    m_lastReadAt = m_clock.now();
    report([this] { emit linksReadStarted(); });
    m_browser.readLinks(m_readId);
}

void SearchSession::readWhenDue()
{
    if (m_readWanted && m_readId == 0 && m_clock.now() - m_lastReadAt >= ChangeNoticeMs) {
        requestRead();
    }
}

void SearchSession::takeTitles(const std::optional<LinkSnapshot> &snapshot)
{
    if (!snapshot) {
        // Nothing to read (no document of this search): what was listed stands.
        return;
    }
    // The items go first, so a receiver of the titles finds the items they name.
    const Items items = itemsOfLinks(snapshot->links);
    if (items != m_items) {
        m_items = items;
        report([this, items] { emit itemsChanged(items); });
    }
    const QStringList titles = titlesOfLinks(snapshot->links);
    if (titles == m_titles) {
        return;
    }
    m_titles = titles;
    m_titlesChangedAt = m_clock.now();
    report([this, titles] { emit titlesChanged(titles); });
    if (m_titles.isEmpty()) {
        return;
    }
    if (isShown()) {
        // The user's work is done; the time limits count from here.
        m_loadEndedAt = qMax(m_loadEndedAt, m_titlesChangedAt);
        hidePage();
        report([this] { emit wallPassed(); });
    }
    if ((m_state == State::Loading || m_state == State::Navigating) && m_documentParsed) {
        // The first titles of a parsed document end its load for the search: what still loads is
        // images and the page's own requests for more results, which an engine stop would cancel
        // too. They end when the finished search leaves the page.
        endLoad();
    }
}

void SearchSession::judgeSettled(bool atWatchLimit)
{
    if (!m_titles.isEmpty()) {
        finish(Finish::Done);
        return;
    }
    const WallKind kind = wallKindOf(m_pageAddress, m_searchAddress, m_verificationFrame);
    if (kind != WallKind::None) {
        showPage(kind);
        return;
    }
    if (isShown() && !isOnHost(m_pageAddress, m_searchAddress) && !atWatchLimit) {
        // A step on another host (a second login step, a landing page): the user goes on there.
        m_state = State::Wall;
        return;
    }
    const bool unanswered = m_lastLoad.outcome == LoadEnd::Outcome::NoAnswer ||
                            (m_lastLoad.outcome == LoadEnd::Outcome::HttpError && m_lastLoad.httpStatus >= 500);
    finish(unanswered ? Finish::Unreachable : Finish::Done);
}

void SearchSession::finish(Finish how)
{
    const bool wasShown = isShown();
    m_state = State::Finished;
    m_wallKind = WallKind::None;
    m_clock.clearAlarm();
    dropReads();
    leaveDocument();
    if (wasShown) {
        m_browser.setPageShown(false);
    }
    report([this, how, count = int(m_titles.size())] { emit finished(how, count); });
    // A finished search leaves nothing running in the background.
    m_browser.leave();
}

qint64 SearchSession::settleAt() const
{
    return qMax(m_loadEndedAt, m_titlesChangedAt) + m_limits.settleMs;
}

void SearchSession::handleAlarm()
{
    const qint64 now = m_clock.now();
    if ((m_state == State::Navigating || m_state == State::Loading) && now >= m_openFrom + m_limits.openLimitMs) {
        // Only a document still arriving is cut; a parsed one's own requests go on.
        m_browser.stop();
        if (m_answerBegun || m_pageAnswered || !m_titles.isEmpty()) {
            // A body that never ends, or a page that answered and then went on to load again:
            // settle on what it holds.
            m_lastLoad = LoadEnd{m_navigation, m_pageAddress, LoadEnd::Outcome::Stopped};
            m_loadEndedAt = now;
            m_state = State::Confirming;
            requestRead();
        } else {
            finish(Finish::Unreachable);
        }
        return;
    }
    if ((m_state == State::Settling || m_state == State::Confirming) && now >= m_loadEndedAt + m_limits.watchMs) {
        judgeSettled(true);
        return;
    }
    if (isSettling() && now >= settleAt()) {
        enter(State::Confirming);
        requestRead();
        return;
    }
    readWhenDue();
}

void SearchSession::armAlarm()
{
    qint64 at = -1;
    const auto consider = [&at](qint64 when) { at = at < 0 ? when : qMin(at, when); };
    if (m_state == State::Navigating || m_state == State::Loading) {
        consider(m_openFrom + m_limits.openLimitMs);
    }
    if (isSettling()) {
        consider(settleAt());
    }
    if (m_state == State::Settling || m_state == State::Confirming) {
        consider(m_loadEndedAt + m_limits.watchMs);
    }
    if (m_readWanted && m_readId == 0) {
        consider(m_lastReadAt + ChangeNoticeMs);
    }
    if (at < 0) {
        m_clock.clearAlarm();
        return;
    }
    m_clock.setAlarm(at, [this] { handle({Event::Kind::Alarm}); });
}
