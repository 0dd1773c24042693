/*
 * Borrows the browser's live view, shows it in a window of its own and hands it back. A non-null
 * view pointer marks the loan, so a repeated showWall borrows nothing more and a repeated giveBack
 * only hides the window. Closing and destruction both end the loan through giveBack.
 */
#include "wallwindow.h"

#include "titlerules.h"
#include "unit1.h"
#include "webbrowser.h"

#include <QCloseEvent>
#include <QVBoxLayout>

WallWindow::WallWindow(WebBrowser *browser, QWidget *owner) : QWidget(owner, Qt::Window), m_browser(browser)
{
    setObjectName(QStringLiteral("WallWindow"));
    setWindowTitle(wallWindowTitle(SoftName));
    setAccessibleName(windowTitle());
    resize(1000, 720);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

WallWindow::~WallWindow()
{
    // The view belongs to the browser; it must not go with this window.
    giveBack();
}

void WallWindow::showWall()
{
    if (!m_view && m_browser) {
        m_view = m_browser->lendView();
        layout()->addWidget(m_view);
        m_view->show();
    }
    if (!isVisible()) {
        if (QWidget *owner = parentWidget()) {
            QRect frame = frameGeometry();
            frame.moveCenter(owner->frameGeometry().center());
            move(frame.topLeft());
        }
        show();
    }
    raise();
    activateWindow();
    if (m_view) {
        m_view->setFocus();
    }
}

void WallWindow::giveBack()
{
    if (m_view && m_browser) {
        m_browser->returnView();
    }
    m_view = nullptr;
    hide();
}

void WallWindow::closeEvent(QCloseEvent *event)
{
    // The loan ends before the signal goes out, so its receivers already find isShowingPage()
    // false.
    giveBack();
    QWidget::closeEvent(event);
    emit closedByUser();
}
