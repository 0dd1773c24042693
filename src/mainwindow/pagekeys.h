#pragma once

#include <QObject>

class QTabWidget;
class QWidget;

// The desktop's keys for changing pages, wherever the focus is in window: Ctrl+Tab and Ctrl+PgDn
// go to the next page, Ctrl+Shift+Tab and Ctrl+PgUp to the one before, round at either end.
// Shortcuts, not the page control's own keys, because a table or a text field takes those keys
// before the page control sees them. F6 and Shift+F6 move between the window's areas (the controls
// outside the pages, the tabs with their corner button, the page shown), each entered at its first
// control in the Tab order; Esc in a table of the page shown goes back to the page's first control
// (the next one where the table is the first), as a seller done reading would leave it. A table in
// a window of its own closes that window with Esc instead.
class PageKeys final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageKeys)

public:
    PageKeys(QTabWidget *pages, QWidget *window);

    void step(int by);
    // To the next area (by 1) or the one before (by -1).
    void stepArea(int by);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Area { Outside, Tabs, Page };
    Area areaOf(const QWidget *widget) const;
    // The first control of area but except in the Tab order from the tabs; none if it has none.
    QWidget *firstControl(Area area, const QWidget *except = nullptr) const;

    QTabWidget *m_pages;
    QWidget *m_window;
};
