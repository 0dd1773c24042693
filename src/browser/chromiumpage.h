#pragma once

#include "cdpchannel.h"
#include "pagescripts.h"
#include "searchseams.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QUrl>

#include <optional>

// The search's page in a Chromium browser driven over its DevTools protocol. It takes one step at a
// time (the blank page, then the address asked for) and reports every load as one start and one
// end with the navigation id the program gave it.
//
// Chromium tells of navigations by loader ids, and its "stopped loading" carries none: a load is
// the program's only from the reply to its own navigate, and a stop ends it only once that load
// (or one that replaced it) committed, so that a stop left over from an earlier load, or one of
// another navigation, never ends it early.
//
// The page's scripts run in an isolated world of our own; their reports arrive through a binding
// that exists in that world only, and reports of other frames' copies are dropped.
class ChromiumPage final : public QObject, public SearchBrowser
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChromiumPage)

public:
    // The blank step waits this long for the blank page at most.
    static constexpr int LeaveLimitMs = 2000;
    // A read unanswered this long found no document, unless that document answered before.
    static constexpr int ReadLimitMs = 3000;
    // Reads wait this long at most for the page carried to the next browser.
    static constexpr int CarryLimitMs = 20000;

    explicit ChromiumPage(CdpChannel &channel, QObject *parent = nullptr);
    ~ChromiumPage() override;

    // Attaches to the page target targetId and prepares it; commands given before it is ready wait.
    void attach(const QString &targetId);
    bool isReady() const { return m_ready; }
    QString sessionId() const { return m_session; }

    // SearchBrowser
    void setEvents(PageEvents *events) override;
    void open(quint64 navigation, const QString &address) override;
    void leave() override;
    void stop() override;
    void readLinks(quint64 readId) override;
    void setPageShown(bool shown) override;

    // Where the page is: the address its last load committed to (or was asked for).
    QUrl address() const;
    // Loads url again as the page it already was, carried over from another browser: no load of
    // it is told, only its documents; once ready, unless an open() waits.
    void show(const QUrl &url);
    // The browser is about to go (a planned restart): commands wait for the next one, and a
    // navigation under way is given again there. Reads wait for the page's document there: the
    // page is the same for the search, only on its way.
    void suspend();
    bool hasWaitingOpen() const { return bool(m_waitingOpen); }

    // Everything the browser says, as the channel's owner hands it on.
    void handleEvent(const QString &method, const QJsonObject &params, const QString &sessionId);
    // The browser ended; reported as the page's process gone unless the end was planned.
    void handleGone(bool reported = true);

signals:
    // Attached and prepared: the page takes commands.
    void ready();
    // Preparing the page failed; message says how.
    void failed(const QString &message);

private:
    enum class Step {
        Idle,     // none: loads are the page's (or the user's) own
        Leaving,  // on the way to the blank page
        Opening,  // the address is asked for; the browser has not answered
        Loading,  // the address loads
        Carrying, // the page carried over from another browser loads again: not a load of the search's
    };
    // What the browser told of one navigation, by its loader id.
    struct Loader
    {
        int httpStatus = 0;
        bool failed = false;
        bool canceled = false;
    };

    void send(const QString &method, const QJsonObject &params = {}, CdpChannel::Reply done = {});
    // A reply of the page's making ready: true to go on; a refusal is told as the page's failure.
    bool takeStartReply(const CdpReply &reply);
    void prepare();
    void leaveFor(quint64 navigation, const QUrl &target);
    void handleBlankReached();
    void beginProgramLoad(const QString &loaderId);
    void handleNavigateReply(quint64 attempt, const CdpReply &reply);
    void handleFrameNavigated(const QJsonObject &frame);
    void handleStartedNavigating(const QJsonObject &params);
    void handleStoppedLoading();
    void handleDialog(const QJsonObject &params);
    void handleBinding(const QJsonObject &params);
    void reportStart(quint64 navigation, const QUrl &url);
    void reportEnd(const LoadEnd &end);
    void closeReportedLoad();
    LoadEnd endOf(quint64 navigation, const QString &loaderId) const;
    void readLinksOnce(quint64 readId, bool retry);
    void evaluate(quint64 readId, bool retry);
    void answerRead(quint64 readId, const std::optional<LinkSnapshot> &snapshot);
    // The page is back (or will not come back): the reads that waited for it are read now.
    void releaseHeldReads();
    void enterDocument(const QString &document);
    template <typename Report> void post(Report report);

    CdpChannel &m_channel;
    PageEvents *m_events = nullptr;
    QString m_target;
    QString m_session;
    bool m_ready = false;
    // An open() given before the page was ready.
    std::optional<std::pair<quint64, QUrl>> m_waitingOpen;
    QUrl m_waitingShow;
    // The loader id of the navigation to the address asked for, once the browser said it started.
    QString m_openingLoader;

    Step m_step = Step::Idle;
    quint64 m_navigation = 0;
    QUrl m_address;
    // Each navigate sent counts; replies to earlier ones are old news.
    quint64 m_attempt = 0;
    QTimer m_leaveLimit;
    QString m_blankLoader;
    // The navigation the main frame last committed, and whether it has stopped loading since.
    QString m_committedLoader;
    QUrl m_committedUrl;
    // What committed is the browser's error page.
    bool m_committedError = false;
    bool m_stoppedSinceCommit = false;
    // The load the events were told began: its loader id (empty until known), and the answer of
    // the browser to its navigate.
    QString m_loadLoader;
    QString m_loadError;
    // The program stopped the load.
    bool m_stopAsked = false;
    QHash<QString, Loader> m_loaders;
    // The main frame's document requests, by request id: a failure names its request only.
    QHash<QString, QString> m_requestLoaders;
    // The browser's error page of the committed navigation was told.
    bool m_errorPageTold = false;
    bool m_reportedOpen = false;
    // The main frame began loading since the load the events were told of began.
    bool m_loadingSinceStart = false;
    quint64 m_reportedNavigation = 0;
    QUrl m_reportedUrl;
    bool m_programLeaving = false;
    bool m_shown = false;

    // Our isolated world in the main frame's current document.
    int m_worldId = 0;
    QString m_worldUniqueId;

    LinkReader m_read;
    QString m_document;
    bool m_documentParsed = false;
    bool m_documentAnswered = false;
    QSet<quint64> m_openReads;
    // Between a planned end of the browser and the page's document in the next one.
    bool m_carrying = false;
    QSet<quint64> m_heldReads;
    QTimer m_carryLimit;
};
