#pragma once

#include "searchseams.h"

#include <QUrl>
#include <QWidget>

#include <memory>

class QWebEngineLoadingInfo;
class QWebEngineProfile;
class QWebEngineView;
class WebPage;

// The browser over Qt WebEngine: an off-the-record web view that writes nothing to disk. A thin
// driver: it turns the engine's notifications into the program's browser events and the
// program's commands into engine calls; what they mean for a search is decided elsewhere.
//
// Link reads answer with one snapshot of the document's links, taken by one script call. A script
// in the isolated world reports when a document is created and parsed, and when its links change.
class WebBrowser final : public QWidget, public BrowserControl
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebBrowser)

public:
    explicit WebBrowser(QWidget *parent = nullptr);
    ~WebBrowser() override;

    void setEvents(BrowserEvents *events) override;
    void Navigate(const QString &address) override;
    void Stop() override;
    void readLinks(quint64 readId) override;
    QUrl currentUrl() const override;

    bool Silent() const override;
    void setSilent(bool silent) override;

    QWidget *lendView() override;
    void returnView() override;
    bool isViewLent() const override { return m_viewLent; }

    // The page's process, for tests that end it.
    qint64 renderProcessPid() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void handleLoadingChanged(const QWebEngineLoadingInfo &info);
    void setViewInput(bool enabled);
    // Runs report on the events' receiver in a later turn: the receiver may navigate, which must
    // not happen inside an engine callback.
    template <typename Report> void post(Report report);

    // Cleared first as the browser goes, so answers the engine gives while it goes reach nobody.
    BrowserEvents *m_events = nullptr;

    // Destroyed in reverse: the view before its page, the page before its profile.
    std::unique_ptr<QWebEngineProfile> m_profile;
    std::unique_ptr<WebPage> m_page;
    std::unique_ptr<QWebEngineView> m_view;

    // Where the program sent the page last.
    QUrl m_target;
    // What the engine said last: it loads. It says so only when it was not loading before.
    bool m_engineLoading = false;
    bool m_targetStartReported = false;
    bool m_targetStartFromEngine = false;
    bool m_viewLent = false;
};
