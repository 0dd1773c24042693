#pragma once

#include <QString>
#include <QWidget>

// Finds a widget of the window by its name, failing loudly with that name when it is missing.
template <typename T> T *widgetNamed(const QWidget *window, const char *name)
{
    T *widget = window->findChild<T *>(QString::fromLatin1(name));
    if (!widget) {
        qFatal("no widget named %s", name);
    }
    return widget;
}

#include "startup.h"
#include "statusbar.h"
#include "titlememo.h"
#include "unit1.h"
#include "webbrowser.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Before QTEST_MAIN builds the application object, as the program's main does.
inline const bool webEngineReady = (prepareWebEngine(), true);

// Load waits: the engine's first start on a busy 2-core machine can take seconds.
constexpr int LoadTimeoutMs = 20000;

// The widgets of a main window that the search tests drive, found by their names.
struct SearchWindow
{
    explicit SearchWindow(const QString &searchHost)
        : form(new TForm1(searchHost)), keyword(widgetNamed<QLineEdit>(form, "Edit_Key")),
          queryButton(widgetNamed<QPushButton>(form, "Button3")), memo(widgetNamed<TitleMemo>(form, "Memo1")),
          status(widgetNamed<StatusBar>(form, "StatusBar1")), browser(widgetNamed<WebBrowser>(form, "WebBrowser1"))
    {
        form->show();
    }
    ~SearchWindow() { delete form; }
    Q_DISABLE_COPY_MOVE(SearchWindow)

    void search(const QString &text)
    {
        keyword->setText(text);
        QTest::mouseClick(queryButton, Qt::LeftButton);
    }
    QString activity() const { return status->panelText(StatusPanels::ActivityPanel); }
    QString total() const { return status->panelText(StatusPanels::TotalPanel); }

    TForm1 *form;
    QLineEdit *keyword;
    QPushButton *queryButton;
    TitleMemo *memo;
    StatusBar *status;
    WebBrowser *browser;
};
