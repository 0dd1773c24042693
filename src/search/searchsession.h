#pragma once

#include "searchseams.h"
#include "sessionclock.h"
#include "wallrules.h"

#include <QObject>
#include <QSet>
#include <QStringList>

/// The life of one search, from "查询" to its end, free of widgets and of the engine. The browser
/// reports what happens; the search decides when the links are read, which titles to show, when a
/// wall stands before the results, and when and how the search is finished. Once finished, nothing
/// of that page is reported until the next start.
///
/// Finished means settled: the load has ended (or was stopped) and the titles have not changed for
/// SettleMs, or WatchMs after the load end at the latest. While the wall window shows the page, the
/// user is at work there: only titles, or the page settling back on the search host without any,
/// end the wait, and no time limit runs.
class SearchSession final : public QObject, public BrowserEvents
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchSession)

public:
    enum class State {
        Idle,       // no search yet
        Navigating, // asked for; the engine has not begun the load
        Loading,    // the main document loads
        Settling,   // loaded or stopped; titles may still come
        Confirming, // quiet for long enough: one last read decides
        Wall,       // the page stands on a wall; the wall window shows it
        Finished,
    };
    Q_ENUM(State)
    enum class Finish {
        Done,         // settled, with or without titles
        Unreachable,  // the search page could not be opened
        Abandoned,    // the user closed the wall window
        RendererGone, // the page's process ended
    };
    Q_ENUM(Finish)

    // At most one read of the links per this time for the page's changes.
    static constexpr qint64 ChangeNoticeMs = 200;
    // Titles unchanged this long after the load: settled.
    static constexpr qint64 SettleMs = 1500;
    // Settled at the latest this long after the load end.
    static constexpr qint64 WatchMs = 30000;
    // A main document still loading this long after the start is stopped.
    static constexpr qint64 OpenLimitMs = 30000;
    // A read of the links unanswered this long found no document.
    static constexpr qint64 ReadTimeoutMs = 3000;

    // The times above, shortened by tests that run a real engine past them.
    struct Limits
    {
        qint64 settleMs = SettleMs;
        qint64 watchMs = WatchMs;
        qint64 openLimitMs = OpenLimitMs;
    };

    /// browser reports to this search from now on; clock measures its times.
    SearchSession(BrowserControl &browser, SessionClock &clock, QObject *parent = nullptr);
    ~SearchSession() override;

    void setLimits(const Limits &limits) { m_limits = limits; }

    /// Starts over for searchAddress: the browser passes the blank page and loads the address.
    /// A refusal of the browser propagates, and the search then stays as it was.
    void start(const QString &searchAddress);
    /// The user wrote into the list: the main document's load ends here, unless the user is at work
    /// in the wall window. The engine is stopped only while the document itself still arrives:
    /// its stop would cancel the page's own requests for more results too.
    void stop();
    /// The user closed the wall window: the search ends unfinished, for good, at once.
    void abandon();

    bool Busy() const;
    State state() const { return m_state; }
    /// The wall window shows the page.
    bool isPageShown() const { return m_pageShown; }
    /// The titles of the latest harvest.
    QStringList titles() const { return m_titles; }

    // BrowserEvents
    void loadStarted(const QUrl &url) override;
    void loadEnded(const LoadEnd &end) override;
    void addressChanged(const QUrl &url) override;
    void documentCreated(const QString &document) override;
    void documentReady(const QString &document) override;
    void linksChanged(const QString &document) override;
    void linksRead(quint64 readId, const std::optional<LinkSnapshot> &snapshot) override;
    void verificationFrameSeen() override;
    void rendererGone() override;
    void newWindowRequested(bool *cancel) override;

signals:
    // A load of the search's page began while the page is hidden (the user at work in the wall
    // window loads pages of his own).
    void DownloadBegin();
    // The titles changed: the list shows these now.
    void DownloadComplete(const QStringList &titles);
    // The page settled without titles on a wall; the wall window shows it until the search ends
    // or WallPassed.
    void WallDetected(WallKind kind);
    // The page left its wall with titles: the wall window gives the page back.
    void WallPassed();
    // The search is over; count titles were listed. The wall window, if open, gives the page back.
    void Finished(SearchSession::Finish how, int count);
    // The address of the page the main frame shows, once a load committed to it, while a search runs.
    void AddressChanged(const QUrl &url);
    void NewWindow2(bool *cancel);
    // A read of the links starts (for the benchmarks and tests).
    void linksReadStarted();

private:
    struct Event;
    // Every change of the search's state is made here.
    void handle(const Event &event);

    bool isOver() const { return m_state == State::Idle || m_state == State::Finished; }
    void beginLoad();
    // The current document is stale from now on; its per-document facts go with it.
    void leaveDocument();
    void dropReads();
    void endLoad();
    void stopLoad();
    void adoptDocument(const QString &document);
    void requestRead();
    void readWhenDue();
    void takeTitles(const std::optional<LinkSnapshot> &snapshot);
    void judgeSettled(bool atWatchLimit);
    void finish(Finish how);
    void handleAlarm();
    void armAlarm();
    qint64 settleAt() const;

    BrowserControl &m_browser;
    SessionClock &m_clock;

    State m_state = State::Idle;
    bool m_pageShown = false;
    Limits m_limits;
    QUrl m_searchAddress;
    // The page the main frame shows (committed), and the address the latest load began with.
    QUrl m_pageAddress;
    QUrl m_loadAddress;
    // Where the page was when the search started: that page's late load end is not this search's.
    QUrl m_leftAddress;
    LoadEnd m_lastLoad;

    // The document of the search, by the id the page script gave it; documents left are stale.
    QString m_document;
    QSet<QString> m_staleDocuments;
    bool m_answerBegun = false;
    // Some document of this search's page answered: a limit then settles rather than fails.
    bool m_pageAnswered = false;
    // The document is parsed: only images and the like still load, and the page's own requests.
    bool m_documentParsed = false;
    bool m_verificationFrame = false;

    QStringList m_titles;

    // The open limit counts from here: the query, or the latest load the user's work in the wall
    // window began (the one that leaves the wall for the results).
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
