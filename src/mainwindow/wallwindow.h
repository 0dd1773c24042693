#pragma once

#include <QPointer>
#include <QWidget>

class WebBrowser;

// The window that shows the hidden page when it stands on a login or verification wall, so the
// user can pass it. It borrows the browser's live page (same profile, so a login carries over)
// and gives it back when it goes: by itself once the search has its results, or closed by the user.
class WallWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WallWindow)

public:
    WallWindow(WebBrowser *browser, QWidget *owner);
    ~WallWindow() override;

    // Shows the page, centred over the owner when the window was not open.
    void showWall();
    // Gives the page back and goes, without counting as the user's close.
    void giveBack();
    bool isShowingPage() const { return !m_view.isNull(); }

signals:
    // The user closed the window; the page is back in hiding.
    void closedByUser();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QPointer<WebBrowser> m_browser;
    QPointer<QWidget> m_view;
};
