#pragma once

#include "viewloan.h"

#include <QUrl>
#include <QWidget>

class QLabel;
class RememberLoginBox;

// The window that shows the hidden page when it stands on a login or verification wall, so the
// user can pass it. It borrows the browser's live view (same page and profile, so a login carries
// over), says above it where the user is typing, and gives the view back when it goes: by itself
// once the search no longer needs it, or closed by the user.
class WallWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WallWindow)

public:
    WallWindow(const QString &title, QWidget *owner);
    ~WallWindow() override;

    // Shows the lent page, centred over the owner when the window was not open. A window already
    // showing a page keeps its loan.
    void showWall(ViewLoan loan);
    // Gives the page back and goes, without counting as the user's close.
    void giveBack();
    bool isShowingPage() const { return m_loan.view() != nullptr; }
    // The page's address, for the strip above it; kept while the window is hidden too.
    void setPageAddress(const QUrl &address);
    // The choice to keep the login, where the seller logs in.
    RememberLoginBox *rememberLoginBox() const { return m_rememberLogin; }

signals:
    // The user closed the window; the page is back in hiding.
    void closedByUser();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *createStrip();

    ViewLoan m_loan;
    QLabel *m_lockLabel = nullptr;
    QLabel *m_hostLabel = nullptr;
    QLabel *m_securityLabel = nullptr;
    RememberLoginBox *m_rememberLogin = nullptr;
};
