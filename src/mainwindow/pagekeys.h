#pragma once

#include <QObject>

class QTabWidget;
class QWidget;

// The desktop's keys for changing pages, wherever the focus is in window: Ctrl+Tab and Ctrl+PgDn
// go to the next page, Ctrl+Shift+Tab and Ctrl+PgUp to the one before, round at either end.
// Shortcuts, not the page control's own keys, because a table or a text field takes those keys
// before the page control sees them.
class PageKeys final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageKeys)

public:
    PageKeys(QTabWidget *pages, QWidget *window);

    void step(int by);

private:
    QTabWidget *m_pages;
};
