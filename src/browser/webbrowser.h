#pragma once

#include "searchseams.h"
#include "wallrules.h"

#include <QElapsedTimer>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <QVector>
#include <QWidget>

#include <memory>
#include <optional>

class QWebEngineLoadingInfo;
class QWebEngineProfile;
class QWebEngineView;
class WebPage;

// The hidden browser: an off-the-record web view that writes nothing to disk, with the few
// operations and notifications the search uses.
//
// Link reads are served from a snapshot of the document's links, taken with one script call just
// before DownloadComplete is raised, so each read is synchronous without waiting on the engine.
// Results are often drawn by script after the load: from DOM-ready on, a watch in the isolated
// world reports link changes, and each brings a fresh snapshot and another DownloadComplete. The
// browser stays busy after the load until the page has settled, and reports a page that settled
// as a login or verification wall. The wall window borrows the view to show the live page.
class WebBrowser final : public QWidget, public BrowserControl
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebBrowser)

public:
    enum class LoadState {
        Idle,       // nothing asked for yet, or the search was given up
        Navigating, // asked for, the engine has not started it yet
        Loading,    // the engine loads the page
        Settling,   // loaded; results may still be drawn
        Wall,       // settled on a wall; waits for the user
        Done,       // settled, or stopped
    };

    // Quiet time after the load before a page counts as settled.
    static constexpr int SettleMs = 1500;
    // At most one notice per this time for link changes after the first.
    static constexpr int ChangeNoticeMs = 200;
    // The watch ends this long after the load, unless the page is shown.
    static constexpr int WatchMs = 30000;

    explicit WebBrowser(QWidget *parent = nullptr);
    ~WebBrowser() override;

    void Navigate(const QString &address) override;
    void Stop();
    bool Busy() const override;

    bool Silent() const;
    void setSilent(bool silent);

    int linksLength() const override;
    QString linkHref(int index) const override;
    QString linkInnerText(int index) const override;

    LoadState loadState() const { return m_state; }

    // The live page for the wall window: the view, ready for the user's input. The borrower puts it
    // in a layout of its own and hands it back with returnView() before it goes.
    QWidget *lendView();
    void returnView();
    bool isViewLent() const { return m_viewLent; }
    // The user gave up on a wall: the page stops, its watch ends, nothing more is reported of it.
    void abandonSearch();

signals:
    void DownloadBegin();
    void DownloadComplete();
    // Set *cancel to refuse the new window.
    void NewWindow2(bool *cancel);
    // The page settled without results on a wall of this kind.
    void WallDetected(WallKind kind);
    // A read of the current document's links starts (for the benchmarks).
    void linksReadStarted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Snapshot
    {
        QString document;
        QVector<LinkRecord> links;
    };

    void setState(LoadState state);
    void handleLoadingChanged(const QWebEngineLoadingInfo &info);
    void handleDocumentReady(const QString &document);
    void handleLinksChanged(const QString &document);
    void handleSettled();
    void handleWatchTime();
    void leaveDocument();
    // The document of the current search is now document (none when empty); the one before is stale.
    void switchDocument(const QString &document);
    void endWatch();
    bool adoptDocument(const QString &document);
    void readLinks(bool atLoadEnd = false);
    // The snapshot in a links script's answer; none when the answer is not one.
    static std::optional<Snapshot> snapshotOf(const QVariant &result);
    void takeSnapshot(const std::optional<Snapshot> &snapshot, bool atLoadEnd);
    void setViewInput(bool enabled);
    const LinkRecord &link(int index) const;

    // Counts the reads dropped: a snapshot answered for an earlier count is late. Declared before
    // the engine objects, whose going answers pending reads, so it is there to tell them.
    quint64 m_readGeneration = 0;

    // Destroyed in reverse: the view before its page, the page before its profile.
    std::unique_ptr<QWebEngineProfile> m_profile;
    std::unique_ptr<WebPage> m_page;
    std::unique_ptr<QWebEngineView> m_view;

    LoadState m_state = LoadState::Idle;
    QUrl m_target;
    // Where the load the engine reported last started.
    QUrl m_loadUrl;
    QUrl m_searchAddress;

    // Empty until a document of the current search has been read.
    std::optional<QVector<LinkRecord>> m_links;

    // The document of the current search, by the id our script gave it; documents left are stale.
    QString m_document;
    QSet<QString> m_staleDocuments;
    bool m_readySeen = false;
    bool m_watching = false;
    bool m_watchTimeOver = false;
    bool m_verificationFrameSeen = false;

    QTimer m_settleTimer;
    QTimer m_watchTimer;
    QTimer m_changeNoticeTimer;
    QElapsedTimer m_sinceChangeNotice;
    bool m_viewLent = false;
};
