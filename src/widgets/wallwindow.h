#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>

class BrowserControl;
class QLabel;

// The window that shows the hidden page when it stands on a login or verification wall, so the
// user can pass it. It borrows the browser's live page (same profile, so a login carries over),
// says above it where the user is typing, and gives the page back when it goes: by itself once
// the search no longer needs it, or closed by the user.
class WallWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WallWindow)

public:
    WallWindow(BrowserControl *browser, const QString &title, QWidget *owner);
    ~WallWindow() override;

    // Shows the page, centred over the owner when the window was not open.
    void showWall();
    // Gives the page back and goes, without counting as the user's close.
    void giveBack();
    bool isShowingPage() const { return !m_view.isNull(); }
    // The page's address, for the strip above it.
    void setPageAddress(const QUrl &address);

signals:
    // The user closed the window; the page is back in hiding.
    void closedByUser();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *createStrip();

    BrowserControl *m_browser;
    QPointer<QWidget> m_view;
    QLabel *m_lockLabel = nullptr;
    QLabel *m_hostLabel = nullptr;
    QLabel *m_securityLabel = nullptr;
};
