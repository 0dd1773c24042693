#include "pagedetacher.h"

#include "product.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

PageDetacher::PageDetacher(QTabWidget *pages, QWidget *page)
    : QObject(page), m_pages(pages), m_page(page), m_name(pages->tabText(pages->indexOf(page)))
{
    createStandIn();
}

void PageDetacher::createStandIn()
{
    m_standIn = new QWidget(m_pages);
    m_standIn->setObjectName(m_page->objectName() + QStringLiteral("StandIn"));
    m_standIn->setAccessibleName(m_name);
    m_standIn->hide();
    auto *layout = new QVBoxLayout(m_standIn);
    auto *where = new QLabel(tr("“%1”在单独的窗口中").arg(m_name), m_standIn);
    where->setObjectName(QStringLiteral("standInLabel"));
    where->setAlignment(Qt::AlignCenter);
    m_back = new QPushButton(tr("放回此页"), m_standIn);
    m_back->setObjectName(QStringLiteral("bringBackPushButton"));
    m_back->setAccessibleName(tr("把%1放回此页").arg(m_name));
    connect(m_back, &QPushButton::clicked, this, &PageDetacher::bringBack);
    layout->addStretch(1);
    layout->addWidget(where);
    layout->addWidget(m_back, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

QWidget *PageDetacher::tabWidget() const
{
    return m_inWindow ? m_standIn : m_page;
}

void PageDetacher::createWindow()
{
    // Owned by the main window, so it goes with it and stays above it; a window all the same, with
    // every frame button the desktop gives.
    QWidget *owner = m_pages->window();
    m_window = new QWidget(owner, Qt::Window);
    m_window->setObjectName(QStringLiteral("pageWindow"));
    m_window->setAttribute(Qt::WA_DeleteOnClose);
    m_window->setWindowTitle(m_name + QStringLiteral(" - ") + SoftName);
    m_window->setFont(owner->font());
    auto *layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    // Closed by its frame, Esc or Ctrl+W, as a secondary window is.
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Escape), QKeySequence(QKeySequence::Close)}) {
        auto *shortcut = new QShortcut(keys, m_window);
        connect(shortcut, &QShortcut::activated, m_window, &QWidget::close);
    }
    m_window->installEventFilter(this);
    const QScreen *screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    m_window->resize(screen->availableGeometry().size().boundedTo(QSize(1100, 760)));
}

void PageDetacher::showInWindow()
{
    if (m_inWindow) {
        m_window->raise();
        m_window->activateWindow();
        return;
    }
    QWidget *focus = QApplication::focusWidget();
    const bool focusInside = focus && m_page->isAncestorOf(focus);
    const int index = m_pages->indexOf(m_page);
    const bool current = m_pages->currentIndex() == index;
    createWindow();
    m_inWindow = true;
    // The tab stays where it was, with its text, holding the stand-in.
    m_pages->removeTab(index);
    m_pages->insertTab(index, m_standIn, m_name);
    if (current) {
        m_pages->setCurrentIndex(index);
    }
    m_window->layout()->addWidget(m_page);
    m_page->show();
    m_window->show();
    m_window->activateWindow();
    // The keys go where the eyes go: to the control that had them, else the window's first.
    if (focusInside) {
        focus->setFocus(Qt::OtherFocusReason);
    } else {
        for (QWidget *widget = m_window->nextInFocusChain(); widget != m_window; widget = widget->nextInFocusChain()) {
            if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(m_window) && widget->isEnabled()) {
                widget->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
    emit placeChanged(true);
}

void PageDetacher::bringBack()
{
    if (m_window) {
        m_window->close();
    }
}

void PageDetacher::putBack()
{
    m_window->removeEventFilter(this);
    m_inWindow = false;
    const int index = m_pages->indexOf(m_standIn);
    const bool current = m_pages->currentIndex() == index;
    m_pages->removeTab(index);
    m_standIn->setParent(m_pages);
    m_standIn->hide();
    m_pages->insertTab(index, m_page, m_name);
    if (current) {
        m_pages->setCurrentIndex(index);
    }
    // The seller comes back to the main window, where the table is again.
    m_pages->window()->activateWindow();
    emit placeChanged(false);
}

bool PageDetacher::eventFilter(QObject *watched, QEvent *event)
{
    // Back before the window goes, so the page is never deleted with it.
    if (watched == m_window && event->type() == QEvent::Close) {
        putBack();
    }
    return QObject::eventFilter(watched, event);
}
