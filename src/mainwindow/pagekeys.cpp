#include "pagekeys.h"

#include <QKeySequence>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>

PageKeys::PageKeys(QTabWidget *pages, QWidget *window) : QObject(window), m_pages(pages)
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
