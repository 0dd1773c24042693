#pragma once

#include <QObject>

#include <QList>

class PageDetacher;
class QPushButton;
class QTabWidget;
class QWidget;

// The ways to give a page's table a window of its own: "在新窗口中查看" at the corner of the tabs,
// shown on a page that can go into one, a double-click on that page's tab, and Ctrl+N.
class TableWindows final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TableWindows)

public:
    TableWindows(QTabWidget *pages, QWidget *window);

    // The page of pages that can go into a window of its own.
    void addPage(QWidget *page);
    // The page at index into its window; nothing for a page that cannot go.
    void showInWindow(int index);

signals:
    // A page's content went to its window or came back.
    void placeChanged();

private:
    void updateButton();
    PageDetacher *detacherAt(int index) const;

    QTabWidget *m_pages;
    QPushButton *m_button = nullptr;
    QList<PageDetacher *> m_detachers;
};
