#pragma once

#include <QFrame>

class QLabel;
class RememberLoginBox;

// Says in the main window, while the search stands on a login or verification wall, that the
// page is in a browser window of its own and that the window goes by itself once passed; beside
// it, the choice to keep the login. The page, its address and its security state are the
// browser's to show, where the seller types.
class WallNotice final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WallNotice)

public:
    explicit WallNotice(QWidget *parent = nullptr);

    RememberLoginBox *rememberLoginBox() const { return m_rememberLogin; }

private:
    QLabel *m_text = nullptr;
    RememberLoginBox *m_rememberLogin = nullptr;
};
