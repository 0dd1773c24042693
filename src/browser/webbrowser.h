#pragma once

#include "logincookies.h"
#include "pagescripts.h"
#include "searchseams.h"
#include "viewloan.h"

#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <memory>

class QWebEngineLoadingInfo;
class QWebEngineProfile;
class QWebEngineView;
class WebPage;

// The browser over Qt WebEngine: an off-the-record web view that writes nothing to disk. The
// driver turns the engine's notifications into clean page events and the program's commands into
// engine calls; what they mean for a search is decided elsewhere.
//
// The engine reports a main-frame "loading" period, not single navigations: a load begun while
// another runs has no start of its own, and ends are told with whatever address the page is at.
// The driver therefore takes one step at a time (the blank page first, then the address asked
// for, once the blank page is reached) and reports every load as one start and one end, with the
// navigation id the program gave it.
//
// Link reads answer with one snapshot of the document's links, taken by one script call. A script
// in the isolated world reports when a document is created and parsed, and when its links change.
class WebBrowser final : public QWidget, public SearchBrowser, public PageViewLender, public BrowserCookies
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebBrowser)

public:
    // The blank step waits this long for the blank page at most.
    static constexpr int LeaveLimitMs = 2000;
    // A read unanswered this long found no document, unless that document answered before.
    static constexpr int ReadLimitMs = 3000;

    explicit WebBrowser(QWidget *parent = nullptr);
    ~WebBrowser() override;

    // SearchBrowser
    void setEvents(PageEvents *events) override;
    void open(quint64 navigation, const QString &address) override;
    void leave() override;
    void stop() override;
    void readLinks(quint64 readId) override;
    void setPageShown(bool shown) override;

    // PageViewLender
    ViewLoan lendView() override;

    // BrowserCookies
    void setCookieEvents(CookieEvents *events) override;
    void putCookie(const QNetworkCookie &cookie) override;
    void deleteAllCookies() override;
    bool isViewLent() const { return m_viewLent; }

    // While silent the page shows no dialog; a page shown to the user shows them all the same.
    bool Silent() const;
    void setSilent(bool silent);

    // The page's process, for tests that end it.
    qint64 renderProcessPid() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Where the program's current navigation stands.
    enum class Step {
        Idle,    // none: loads are the page's (or the user's) own
        Leaving, // on the way to the blank page
        Opening, // the address is asked for; the engine has not said it loads
        Loading, // the address loads
    };

    void handleLoadingChanged(const QWebEngineLoadingInfo &info);
    void leaveFor(quint64 navigation, const QUrl &target);
    void handleBlankReached();
    void reportStart(quint64 navigation, const QUrl &url);
    void reportEnd(const LoadEnd &end);
    // Ends the load the events were last told of as stopped, if one is open.
    void closeReportedLoad();
    void readLinksOnce(quint64 readId, bool retry);
    // Each read is answered once: by the page, or by its limit.
    void answerRead(quint64 readId, const std::optional<LinkSnapshot> &snapshot);
    // The page's document is now document (empty: not yet known).
    void enterDocument(const QString &document);
    void takeViewBack();
    void setViewInput(bool enabled);
    // Runs report on the events' receiver in a later turn: the receiver may navigate, which must
    // not happen inside an engine callback.
    template <typename Report> void post(Report report);

    // Cleared first as the browser goes, so answers the engine gives while it goes reach nobody.
    PageEvents *m_events = nullptr;
    CookieEvents *m_cookieEvents = nullptr;

    // The page before its profile; the view (a child widget, wherever it is lent) goes first.
    std::unique_ptr<QWebEngineProfile> m_profile;
    std::unique_ptr<WebPage> m_page;
    QPointer<QWebEngineView> m_view;

    Step m_step = Step::Idle;
    quint64 m_navigation = 0;
    QUrl m_target;
    QTimer m_leaveLimit;
    // The load the events were told began and not yet that it ended.
    bool m_reportedOpen = false;
    quint64 m_reportedNavigation = 0;
    QUrl m_reportedUrl;
    bool m_viewLent = false;
    // The links of the document last read, so a read takes only what changed since.
    LinkReader m_read;
    QString m_document;
    bool m_documentParsed = false;
    // A read of the document has answered: its later reads are awaited however long they take.
    bool m_documentAnswered = false;
    QSet<quint64> m_openReads;
};
