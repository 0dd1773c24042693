#include "pagekeys.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>

#include <utility>

PageKeys::PageKeys(QTabWidget *pages, QWidget *window) : QObject(window), m_pages(pages), m_window(window)
{
    const struct
    {
        QKeySequence keys;
        int by;
    } bindings[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1},
    };
    for (const auto &binding : bindings) {
        auto *shortcut = new QShortcut(binding.keys, window);
        shortcut->setContext(Qt::WindowShortcut);
        const int by = binding.by;
        connect(shortcut, &QShortcut::activated, this, [this, by] { step(by); });
    }
    for (const auto &[keys, by] :
         {std::pair{QKeySequence(Qt::Key_F6), 1}, std::pair{QKeySequence(Qt::SHIFT | Qt::Key_F6), -1}}) {
        auto *shortcut = new QShortcut(keys, window);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, by = by] { stepArea(by); });
    }
    const QList<QAbstractItemView *> tables = pages->findChildren<QAbstractItemView *>();
    for (QAbstractItemView *table : tables) {
        table->installEventFilter(this);
    }
}

PageKeys::Area PageKeys::areaOf(const QWidget *widget) const
{
    if (!widget || !m_pages->isAncestorOf(widget)) {
        return Area::Outside;
    }
    QWidget *page = m_pages->currentWidget();
    return page && page->isAncestorOf(widget) ? Area::Page : Area::Tabs;
}

QWidget *PageKeys::firstControl(Area area, const QWidget *except) const
{
    if (area == Area::Tabs) {
        return m_pages->tabBar()->isVisible() ? m_pages->tabBar() : nullptr;
    }
    QWidget *page = m_pages->currentWidget();
    QWidget *start = m_pages->tabBar();
    for (QWidget *w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain()) {
        const bool taken = w != except && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
                           !w->focusProxy() && w->window() == m_window->window();
        const bool inArea = area == Area::Page ? page && page->isAncestorOf(w) : areaOf(w) == Area::Outside;
        if (taken && inArea) {
            return w;
        }
    }
    return nullptr;
}

void PageKeys::stepArea(int by)
{
    const Area order[] = {Area::Outside, Area::Tabs, Area::Page};
    constexpr int count = 3;
    int at = 0;
    while (order[at] != areaOf(m_window->window()->focusWidget())) {
        ++at;
    }
    // An area with nothing to take the focus (a page in a window of its own) is passed over.
    for (int step = 1; step < count; ++step) {
        if (QWidget *first = firstControl(order[(at + by * step + count * step) % count])) {
            first->setFocus(Qt::ShortcutFocusReason);
            return;
        }
    }
}

bool PageKeys::eventFilter(QObject *watched, QEvent *event)
{
    auto *table = qobject_cast<QAbstractItemView *>(watched);
    if (table && event->type() == QEvent::KeyPress && table->window() == m_window->window() &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape &&
        static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
        QWidget *first = firstControl(Area::Page, table);
        (first ? first : m_pages->tabBar())->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void PageKeys::step(int by)
{
    const int count = m_pages->count();
    if (count < 2) {
        return;
    }
    QWidget *focus = m_pages->window()->focusWidget();
    const bool onPage = focus && m_pages->currentWidget() && m_pages->currentWidget()->isAncestorOf(focus);
    m_pages->setCurrentIndex((m_pages->currentIndex() + by + count) % count);
    // Focus on the page left goes to the tabs, where the next Tab walks into the page now shown;
    // focus outside the pages (the bottom row) stays.
    if (onPage) {
        m_pages->tabBar()->setFocus(Qt::ShortcutFocusReason);
    }
}
