#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QPushButton;
class QTabWidget;
class QWidget;

// Gives a page of the main window's page control (a table with its buttons) a window of its own,
// resizable and maximizable, for room the fixed main window does not have: the page itself moves,
// so sorting, selection, copying and export go on as before, following the same search. Its tab
// meanwhile holds a stand-in that says where the page is; closing the window puts the page back.
class PageDetacher final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageDetacher)

public:
    // page is a page of pages, with its tab's text as its name; a child of page.
    PageDetacher(QTabWidget *pages, QWidget *page);

    QWidget *page() const { return m_page; }
    bool isInWindow() const { return m_inWindow; }
    // The tab's widget now: the page, or its stand-in while the page is in its window.
    QWidget *tabWidget() const;

    // Puts the page into its own window, or brings that window to the front if it is there.
    void showInWindow();
    // Puts the page back on its tab and closes its window.
    void bringBack();

signals:
    // The page went to its window or came back.
    void placeChanged(bool inWindow);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createStandIn();
    void createWindow();
    void putBack();

    QTabWidget *m_pages;
    QWidget *m_page;
    QString m_name;
    QWidget *m_standIn = nullptr;
    QPushButton *m_back = nullptr;
    QPointer<QWidget> m_window;
    bool m_inWindow = false;
};
