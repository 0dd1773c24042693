#include "searchsession.h"

#include "searchaddress.h"
#include "titlerules.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSession, "korvela.search.session", QtWarningMsg)

struct SearchSession::Event
{
    enum class Kind {
        Start,
        Stop,
        Abandon,
        LoadStarted,
        LoadEnded,
        AddressChanged,
        DocumentCreated,
        DocumentReady,
        LinksChanged,
        LinksRead,
        VerificationFrame,
        RendererGone,
        Alarm,
    };
    Kind kind;
    QUrl url = {};
    LoadEnd end = {};
    QString document = {};
    quint64 readId = 0;
    std::optional<LinkSnapshot> snapshot = std::nullopt;
};

SearchSession::SearchSession(BrowserControl &browser, SessionClock &clock, QObject *parent)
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
    m_browser.Navigate(blankAddress());
    m_browser.Navigate(searchAddress);
    handle({Event::Kind::Start, QUrl(searchAddress)});
}

void SearchSession::stop()
{
    handle({Event::Kind::Stop});
}

void SearchSession::abandon()
{
    handle({Event::Kind::Abandon});
}

void SearchSession::loadStarted(const QUrl &url)
{
    handle({Event::Kind::LoadStarted, url});
}

void SearchSession::loadEnded(const LoadEnd &end)
{
    handle({Event::Kind::LoadEnded, end.url, end});
}

void SearchSession::addressChanged(const QUrl &url)
{
    handle({Event::Kind::AddressChanged, url});
}

void SearchSession::documentCreated(const QString &document)
{
    handle({Event::Kind::DocumentCreated, {}, {}, document});
}

void SearchSession::documentReady(const QString &document)
{
    handle({Event::Kind::DocumentReady, {}, {}, document});
}

void SearchSession::linksChanged(const QString &document)
{
    handle({Event::Kind::LinksChanged, {}, {}, document});
}

void SearchSession::linksRead(quint64 readId, const std::optional<LinkSnapshot> &snapshot)
{
    handle({Event::Kind::LinksRead, {}, {}, {}, readId, snapshot});
}

void SearchSession::verificationFrameSeen()
{
    handle({Event::Kind::VerificationFrame});
}

void SearchSession::rendererGone()
{
    handle({Event::Kind::RendererGone});
}

void SearchSession::newWindowRequested(bool *cancel)
{
    // Not part of a search's life: the window decides, whatever the search does.
    emit NewWindow2(cancel);
}

void SearchSession::handle(const Event &event)
{
    qCDebug(lcSession) << "event" << int(event.kind) << "in" << m_state << event.url;
    using Kind = Event::Kind;
    if (event.kind == Kind::Start) {
        // The window, if open, follows the new search.
        m_state = State::Navigating;
        m_leftAddress = m_pageAddress;
        m_searchAddress = event.url;
        m_pageAddress = QUrl();
        m_loadAddress = QUrl();
        m_lastLoad = LoadEnd{};
        m_pageAnswered = false;
        leaveDocument();
        dropReads();
        m_titles.clear();
        m_openFrom = m_clock.now();
        m_loadEndedAt = m_titlesChangedAt = m_openFrom;
        armAlarm();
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
        if ((m_state == State::Navigating || m_state == State::Loading) && !m_pageShown) {
            stopLoad();
        }
        break;
    case Kind::Abandon:
        if (m_pageShown) {
            finish(Finish::Abandoned);
        }
        break;
    case Kind::LoadStarted:
        m_loadAddress = event.url;
        if (m_pageShown) {
            // The user's work in the wall window took its time; the page it leads to gets the
            // whole limit, counted from its own start.
            m_openFrom = m_clock.now();
        }
        beginLoad();
        if (!m_pageShown) {
            emit DownloadBegin();
        }
        break;
    case Kind::LoadEnded:
        if (m_state == State::Navigating && !event.end.url.isEmpty() && event.end.url != m_leftAddress) {
            // The engine folded this load's start into the blank step before it: it began too.
            m_state = State::Loading;
            m_loadAddress = event.end.url;
            if (!m_pageShown) {
                emit DownloadBegin();
            }
        }
        if (event.end.outcome == LoadEnd::Outcome::Succeeded || event.end.outcome == LoadEnd::Outcome::HttpError) {
            m_pageAnswered = m_pageAnswered || m_state != State::Navigating;
        }
        if ((m_state == State::Settling || m_state == State::Confirming) &&
            (event.end.url == m_loadAddress || event.end.url == m_pageAddress) &&
            event.end.outcome != LoadEnd::Outcome::Stopped) {
            // The engine's own word on a load already counted as ended (the engine may report a
            // folded load's end twice): how it ended still decides whether the page was opened.
            m_lastLoad = event.end;
            if (event.end.outcome == LoadEnd::Outcome::NoAnswer && m_titles.isEmpty() && !m_pageShown) {
                finish(Finish::Unreachable);
            }
            break;
        }
        // Ends of loads already counted as ended (stopped by us), or of the page the start left,
        // change nothing.
        if (m_state != State::Loading) {
            break;
        }
        m_lastLoad = event.end;
        if (event.end.outcome == LoadEnd::Outcome::NoAnswer && m_titles.isEmpty()) {
            if (m_pageShown) {
                // The user sees the failure in the window and may try again there.
                m_state = State::Wall;
            } else {
                finish(Finish::Unreachable);
            }
            break;
        }
        endLoad();
        break;
    case Kind::AddressChanged:
        m_pageAddress = event.url;
        emit AddressChanged(event.url);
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
    case Kind::LinksRead: {
        if (event.readId != m_readId) {
            break;
        }
        m_readId = 0;
        std::optional<LinkSnapshot> snapshot = event.snapshot;
        if (snapshot && !snapshot->document.isEmpty()) {
            if (m_staleDocuments.contains(snapshot->document)) {
                snapshot.reset();
            } else {
                adoptDocument(snapshot->document);
            }
        }
        if (snapshot && snapshot->errorPage && m_titles.isEmpty() && !m_pageShown) {
            // The engine shows its own page for a load that got no answer, sometimes without
            // reporting the failure as the load's end.
            m_lastLoad = LoadEnd{m_loadAddress, LoadEnd::Outcome::NoAnswer};
            finish(Finish::Unreachable);
            break;
        }
        const bool confirming = m_state == State::Confirming;
        const QStringList before = m_titles;
        takeTitles(snapshot);
        if (isOver()) {
            break;
        }
        if (confirming) {
            if (m_titles != before) {
                m_state = State::Settling;
            } else {
                judgeSettled(false);
            }
        }
        if (!isOver()) {
            if (m_readUrgent) {
                requestRead();
            } else {
                readWhenDue();
            }
        }
        break;
    }
    case Kind::VerificationFrame:
        m_verificationFrame = true;
        break;
    case Kind::RendererGone:
        finish(Finish::RendererGone);
        break;
    case Kind::Alarm:
        handleAlarm();
        break;
    }
    if (!isOver()) {
        armAlarm();
    }
}

void SearchSession::beginLoad()
{
    // A document adopted while navigating is this load's own (the engine may report its start
    // late); the page the start left had its documents made stale then.
    if (m_state != State::Navigating) {
        leaveDocument();
    }
    dropReads();
    m_state = State::Loading;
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
    m_state = State::Settling;
    requestRead();
}

void SearchSession::stopLoad()
{
    // The user's word: a document still arriving is cut where it is.
    if (!m_documentParsed) {
        m_browser.Stop();
    }
    m_lastLoad = LoadEnd{m_loadAddress, LoadEnd::Outcome::Stopped};
    endLoad();
}

void SearchSession::adoptDocument(const QString &document)
{
    if (document.isEmpty() || document == m_document || m_staleDocuments.contains(document)) {
        return;
    }
    if (!m_document.isEmpty()) {
        m_staleDocuments.insert(m_document);
    }
    m_document = document;
    m_documentParsed = false;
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
    emit linksReadStarted();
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
    const QStringList titles = titlesOfLinks(snapshot->links);
    if (titles == m_titles) {
        return;
    }
    m_titles = titles;
    m_titlesChangedAt = m_clock.now();
    emit DownloadComplete(m_titles);
    if (m_titles.isEmpty()) {
        return;
    }
    if (m_pageShown) {
        // The user's work is done; the time limits count from here.
        m_pageShown = false;
        m_loadEndedAt = qMax(m_loadEndedAt, m_titlesChangedAt);
        emit WallPassed();
    }
    if (m_state == State::Wall) {
        m_state = State::Settling;
    } else if ((m_state == State::Loading || m_state == State::Navigating) && m_documentParsed) {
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
        m_state = State::Wall;
        m_pageShown = true;
        emit WallDetected(kind);
        return;
    }
    if (m_pageShown && !isOnHost(m_pageAddress, m_searchAddress) && !atWatchLimit) {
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
    m_state = State::Finished;
    m_clock.clearAlarm();
    dropReads();
    m_pageShown = false;
    leaveDocument();
    emit Finished(how, int(m_titles.size()));
    // A finished search leaves nothing running in the background.
    try {
        m_browser.Navigate(blankAddress());
    } catch (...) {
        // The blank page is never refused; if it were, the page's reports are ignored all the same.
    }
}

qint64 SearchSession::settleAt() const
{
    return qMax(m_loadEndedAt, m_titlesChangedAt) + m_limits.settleMs;
}

void SearchSession::handleAlarm()
{
    const qint64 now = m_clock.now();
    if (m_readId != 0 && now >= m_lastReadAt + ReadTimeoutMs) {
        // Some documents (plain text, a broken renderer) never answer a script: nothing to read.
        handle({Event::Kind::LinksRead, {}, {}, {}, m_readId, std::nullopt});
        return;
    }
    const bool opening = m_state == State::Navigating || m_state == State::Loading;
    if (opening && !m_pageShown && now >= m_openFrom + m_limits.openLimitMs) {
        // A parsed document loads only images and the page's own requests for more results, which
        // an engine stop would cancel too: only the search's wait ends.
        if (!m_documentParsed) {
            m_browser.Stop();
        }
        if (m_answerBegun || m_pageAnswered || !m_titles.isEmpty()) {
            // A body that never ends, or a page that answered and then went on to load again:
            // settle on what it holds.
            m_lastLoad = LoadEnd{m_loadAddress, LoadEnd::Outcome::Stopped};
            m_loadEndedAt = now;
            m_state = State::Confirming;
            requestRead();
        } else {
            finish(Finish::Unreachable);
        }
        return;
    }
    if (m_state == State::Settling || m_state == State::Confirming) {
        if (!m_pageShown && now >= m_loadEndedAt + m_limits.watchMs) {
            judgeSettled(true);
            return;
        }
        if (m_state == State::Settling && now >= settleAt()) {
            m_state = State::Confirming;
            requestRead();
            return;
        }
    }
    readWhenDue();
}

void SearchSession::armAlarm()
{
    qint64 at = -1;
    const auto consider = [&at](qint64 when) { at = at < 0 ? when : qMin(at, when); };
    if ((m_state == State::Navigating || m_state == State::Loading) && !m_pageShown) {
        consider(m_openFrom + m_limits.openLimitMs);
    }
    if (m_state == State::Settling) {
        consider(settleAt());
    }
    if ((m_state == State::Settling || m_state == State::Confirming) && !m_pageShown) {
        consider(m_loadEndedAt + m_limits.watchMs);
    }
    if (m_readWanted && m_readId == 0) {
        consider(m_lastReadAt + ChangeNoticeMs);
    }
    if (m_readId != 0) {
        consider(m_lastReadAt + ReadTimeoutMs);
    }
    if (at < 0) {
        m_clock.clearAlarm();
        return;
    }
    m_clock.setAlarm(at, [this] { handle({Event::Kind::Alarm}); });
}
