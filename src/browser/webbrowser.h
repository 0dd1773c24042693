#pragma once

#include "searchseams.h"

#include <QPointer>
#include <QVector>
#include <QWidget>

#include <optional>

class QWebEngineProfile;
class QWebEngineView;
class WebPage;

// The hidden browser: an off-the-record web view that writes nothing to disk, with the few
// operations and notifications the search uses. Link reads are served from a snapshot of the
// document's links, taken with one script call just before DownloadComplete is raised, so each
// read is synchronous without ever waiting on the engine.
class WebBrowser final : public QWidget, public BrowserControl
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebBrowser)

public:
    struct Link
    {
        QString href;
        QString innerText;
    };

    explicit WebBrowser(QWidget *parent = nullptr);
    ~WebBrowser() override;

    void Navigate(const QString &address) override;
    void Stop() override;
    bool Busy() const override;

    bool Silent() const;
    void setSilent(bool silent);

    int linksLength() const override;
    QString linkHref(int index) const override;
    QString linkInnerText(int index) const override;

signals:
    void DownloadBegin();
    void DownloadComplete();
    // Set *cancel to refuse the new window.
    void NewWindow2(bool *cancel);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void requestLinksSnapshot();
    void leaveDocument();
    const Link &link(int index) const;

    // Destroyed in reverse: the view before its page, the page before its profile.
    QWebEngineProfile *m_profile = nullptr;
    WebPage *m_page = nullptr;
    QWebEngineView *m_view = nullptr;

    // Empty until a document has been read.
    std::optional<QVector<Link>> m_links;
    // Counts the documents left; a snapshot answered for an earlier one is dropped.
    quint64 m_documentGeneration = 0;
    bool m_stopped = false;
    bool m_navigationPending = false;
};
