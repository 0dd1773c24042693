#pragma once

#include "item.h"
#include "searchseams.h"
#include "sessionclock.h"
#include "wallrules.h"

#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
#include <vector>

/// The life of one search, from "查询" to its end, free of widgets and of the engine. The browser
/// reports what happens; the search decides when the links are read, which titles to show, when a
/// wall stands before the results and the user must see the page, and when and how the search is
/// finished. Once finished, nothing of that page is reported until the next start.
///
/// Finished means settled: the load has ended (or was stopped) and the titles have not changed for
/// SettleMs, or WatchMs after the load end at the latest. While the user sees the page (the Wall
/// states), he is at work there: only titles, or the page settling back on the search host without
/// any, end the wait, and no time limit runs.
///
/// Titles and walls come from the search's own site only: a page that the search is sent to on
/// another site ends it there, and no link of such a page is read.
///
/// Reports go out once the state they come from is complete, so a receiver that calls back in
/// finds the search consistent.
class SearchSession final : public QObject, public PageEvents
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchSession)

public:
    enum class State {
        Idle,       // no search yet
        Navigating, // asked for; the browser has not begun the load
        Loading,    // the main document loads
        Settling,   // loaded or stopped; titles may still come
        Confirming, // quiet for long enough: one last read decides
        // The user sees the page, which stands on a wall:
        Wall,           // waiting for the user's work
        WallLoading,    // a load that work began (or a new query the window follows)
        WallSettling,   // that load ended; quiet for SettleMs before the page is judged again
        WallConfirming, // one last read before the judgement
        Finished,
    };
    Q_ENUM(State)
    enum class Finish {
        Done,         // settled, with or without titles
        Unreachable,  // the search page could not be opened
        Abandoned,    // the user closed the wall window
        RendererGone, // the page's process ended
        Redirected,   // the search page was sent off the search's site before it gave a title
    };
    Q_ENUM(Finish)

    // At most one read of the links per this time for the page's changes.
    static constexpr qint64 ChangeNoticeMs = 200;
    // Titles unchanged this long after the load: settled.
    static constexpr qint64 SettleMs = 1500;
    // Settled at the latest this long after the load end.
    static constexpr qint64 WatchMs = 30000;
    // A main document still loading this long after the query (or after the load that left a
    // wall began) no longer holds the search.
    static constexpr qint64 OpenLimitMs = 30000;

    // The times above, shortened by tests that run a real engine past them.
    struct Limits
    {
        qint64 settleMs = SettleMs;
        qint64 watchMs = WatchMs;
        qint64 openLimitMs = OpenLimitMs;
    };

    /// browser reports to this search from now on; clock measures its times.
    SearchSession(SearchBrowser &browser, SessionClock &clock, QObject *parent = nullptr);
    ~SearchSession() override;

    void setLimits(const Limits &limits) { m_limits = limits; }

    /// Starts over for searchAddress: the browser leaves its page and loads the address. A refusal
    /// of the browser propagates, and the search then stays as it was.
    void start(const QString &searchAddress);
    /// The user wrote into the list: the main document's load ends here, unless the user is at work
    /// in the wall window. The engine is stopped only while the document itself still arrives:
    /// its stop would cancel the page's own requests for more results too.
    void stop();
    /// The user closed the wall window: the search ends unfinished, for good, at once.
    void abandon();
    /// The user took the list over: the search ends here, with what it listed.
    void end();

    bool Busy() const;
    /// Where the search page was sent when the search finished Redirected; empty otherwise.
    QUrl redirectedTo() const { return m_redirectedTo; }

    // PageEvents
    void loadStarted(const LoadStart &start) override;
    void loadEnded(const LoadEnd &end) override;
    void addressChanged(const QUrl &url) override;
    void documentCreated(const QString &document) override;
    void documentReady(const QString &document) override;
    void linksChanged(const QString &document) override;
    void linksRead(quint64 readId, const std::optional<LinkSnapshot> &snapshot) override;
    void verificationFrameSeen(const QUrl &frame) override;
    void errorPageShown(const QUrl &url) override;
    void rendererGone() override;
    void newWindowRefused(const QUrl &url) override;

signals:
    // A load of the search's page began while the user does not see it.
    void loadBegan();
    // The titles changed: the list shows these now.
    void titlesChanged(const QStringList &titles);
    // The page's items or their figures changed; reported before the titles they name.
    void itemsChanged(const Items &items);
    // The page settled without titles on a wall: the user must see it, until wallPassed or the end.
    void wallDetected(WallKind kind);
    // The page left its wall with titles: the user no longer sees it.
    void wallPassed();
    // The search is over; count titles were listed. The user no longer sees the page.
    void finished(SearchSession::Finish how, int count);
    // The address of the page on screen, once a load committed to it, while a search runs.
    void pageAddressChanged(const QUrl &url);
    // The page asked for a new window, which the browser refused.
    void windowRefused(const QUrl &url);
    // A read of the links starts (for the benchmarks and tests).
    void linksReadStarted();

private:
    struct Event;
    // Every change of the search's state is made here.
    void handle(const Event &event);
    void react(const Event &event);
    // Queued reports go out when the outermost handle() is done.
    template <typename Report> void report(Report report);

    bool isOver() const { return m_state == State::Idle || m_state == State::Finished; }
    bool isShown() const;
    bool isOpening() const;
    bool isSettling() const;
    bool isConfirming() const;
    // The state of this phase for the present audience: hidden, or the user at the wall.
    void enter(State hiddenState);
    void showPage(WallKind kind);
    void hidePage();
    // True when a page on another site ends the search: the user does not see the page, or it is
    // the one the query itself led to. In the wall window the user's own steps go where they go.
    bool isSentAway() const;
    void leaveForElsewhere(const QUrl &address);

    void beginLoad(const LoadStart &start);
    void handleLoadEnd(const LoadEnd &end);
    // The current document is stale from now on; its per-document facts go with it.
    void leaveDocument();
    void dropReads();
    void endLoad();
    void stopLoad();
    void adoptDocument(const QString &document);
    void handleLinksRead(std::optional<LinkSnapshot> snapshot);
    void requestRead();
    void readWhenDue();
    void takeTitles(const std::optional<LinkSnapshot> &snapshot);
    void judgeSettled(bool atWatchLimit);
    void finish(Finish how);
    void handleAlarm();
    void armAlarm();
    qint64 settleAt() const;

    SearchBrowser &m_browser;
    SessionClock &m_clock;
    Limits m_limits;

    State m_state = State::Idle;
    int m_handleDepth = 0;
    std::vector<std::function<void()>> m_reports;

    QUrl m_searchAddress;
    // The page on screen (committed).
    QUrl m_pageAddress;
    // The latest load is the query's own navigation (redirects included), not one the page or the
    // user began.
    bool m_queriedLoad = false;
    QUrl m_redirectedTo;
    // The navigation this search asked for; 0 before the first.
    quint64 m_navigation = 0;
    // A load of this search's page began and has not ended.
    bool m_loadOpen = false;
    LoadEnd m_lastLoad;

    // The document of the search, by the id the page script gave it; documents left are stale.
    QString m_document;
    QSet<QString> m_staleDocuments;
    bool m_answerBegun = false;
    // Some load of this search's page was answered: a limit then settles rather than fails.
    bool m_pageAnswered = false;
    // The document is parsed: only images and the like still load, and the page's own requests.
    bool m_documentParsed = false;
    bool m_verificationFrame = false;
    WallKind m_wallKind = WallKind::None;

    QStringList m_titles;
    Items m_items;

    // The open limit counts from here: the query, or the latest load begun while the user saw the
    // page (the one that leaves the wall for the results).
    qint64 m_openFrom = 0;
    qint64 m_loadEndedAt = 0;
    qint64 m_titlesChangedAt = 0;
    qint64 m_lastReadAt = -ChangeNoticeMs;

    quint64 m_readCounter = 0;
    // The read in flight; 0 when none.
    quint64 m_readId = 0;
    // The page changed since the last read began.
    bool m_readWanted = false;
    // The wanted read was asked for by a document ready, a load end or the last look: not spaced.
    bool m_readUrgent = false;
};
