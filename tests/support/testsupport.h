#pragma once

#include "browsersupport.h"
#include "loopbackserver.h"
#include "searchsession.h"
#include "startup.h"
#include "statusbar.h"
#include "titlememo.h"
#include "unit1.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDeadlineTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>

// Finds a widget of the window by its name, failing loudly with that name when it is missing.
template <typename T> T *widgetNamed(const QWidget *window, const char *name)
{
    T *widget = window->findChild<T *>(QString::fromLatin1(name));
    if (!widget) {
        qFatal("no widget named %s", name);
    }
    return widget;
}

// A row of a table as the seller reads it, the cells the view shows in its order joined by "|", to
// compare a whole row at once.
inline QString rowText(const QTableView *view, int row)
{
    const QAbstractItemModel *model = view->model();
    const QHeaderView *header = view->horizontalHeader();
    QStringList cells;
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        if (!header->isSectionHidden(c)) {
            cells.append(model->index(row, c).data().toString());
        }
    }
    return cells.join(u'|');
}

// Load waits: the engine's first start on a busy 2-core machine can take seconds.
constexpr int LoadTimeoutMs = 20000;

// Runs the event loop until condition holds or timeoutMs has passed; true when it held.
inline bool waitUntil(const std::function<bool()> &condition, int timeoutMs = LoadTimeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QTest::qWait(10);
    }
    return true;
}

// Waits for a condition of the engine tests; on failure names what was waited for, how long.
#define KORVELA_WAIT(condition)                                                                                        \
    do {                                                                                                               \
        if (!waitUntil([&] { return bool(condition); })) {                                                             \
            QFAIL(                                                                                                     \
                qPrintable(QStringLiteral("waited %1 ms for: %2").arg(LoadTimeoutMs).arg(QLatin1String(#condition)))); \
        }                                                                                                              \
    } while (false)

// Waits for actual to equal expected; on failure compares them, so both values are shown.
#define KORVELA_WAIT_COMPARE(actual, expected)                                                                         \
    do {                                                                                                               \
        if (!waitUntil([&] { return (actual) == (expected); })) {                                                      \
            qWarning("waited %d ms for %s to become %s", LoadTimeoutMs, #actual, #expected);                           \
            QCOMPARE(actual, expected);                                                                                \
        }                                                                                                              \
    } while (false)

// The widgets of a main window that the search tests drive, found by their names.
struct SearchWindow
{
    explicit SearchWindow(const QString &searchHost)
        : form(new TForm1(searchHost)), keyword(widgetNamed<QLineEdit>(form, "Edit_Key")),
          queryButton(widgetNamed<QPushButton>(form, "Button3")), memo(widgetNamed<TitleMemo>(form, "Memo1")),
          status(widgetNamed<StatusBar>(form, "StatusBar1")),
          browser(form->findChild<ChromiumBrowser *>(QStringLiteral("WebBrowser1"))),
          session(form->findChild<SearchSession *>())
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
    // Where the user's keys go in the list.
    QWidget *memoInput() const { return memo->focusProxy(); }
    QString activity() const { return status->panelText(StatusPanels::ActivityPanel); }
    QString total() const { return status->panelText(StatusPanels::TotalPanel); }

    TForm1 *form;
    QLineEdit *keyword;
    QPushButton *queryButton;
    TitleMemo *memo;
    StatusBar *status;
    ChromiumBrowser *browser;
    SearchSession *session;
};

// A loopback server and a fresh main window searching it, for each test function.
class SearchTestCase : public QObject
{
    Q_OBJECT

protected:
    LoopbackServer &server() { return *m_server; }
    SearchWindow &window() { return *m_window; }

protected slots:
    void init()
    {
        m_server = std::make_unique<LoopbackServer>();
        m_window = std::make_unique<SearchWindow>(m_server->host());
    }
    void cleanup()
    {
        m_window.reset();
        m_server.reset();
    }

private:
    std::unique_ptr<LoopbackServer> m_server;
    std::unique_ptr<SearchWindow> m_window;
};

// A login page is a wall only on the marketplace's own hosts: tests serve its login from a loopback
// server on LoginHostAddress that goes by LoginHostName, which the engine is told to send there.
inline const QString LoginHostName = QStringLiteral("login.taobao.com");
inline const QString LoginHostAddress = QStringLiteral("127.0.0.2");

// The browser's rule that sends name to address.
inline QByteArray hostRule(const QString &name, const QString &address)
{
    return "MAP " + name.toLatin1() + ' ' + address.toLatin1();
}

// Before the browser starts: where it sends the names the tests use, a comma-separated list of
// rules (hostRule); nothing else resolves differently.
inline void setHostRules(const QByteArray &rules)
{
    ChromiumProcess::setHostRules(QString::fromLatin1(rules));
}

// The program's start-up around a test class: the program-wide settings after the application
// object, and a display of the suite's own for the browser's window.
#define KORVELA_TEST_MAIN(TestClass) KORVELA_TEST_MAIN_WITH_HOST_RULES(TestClass, QByteArray())

// The same, with the engine's host rules (setHostRules) for the names the tests use.
#define KORVELA_TEST_MAIN_WITH_HOST_RULES(TestClass, hostRules)                                                        \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        if (const QByteArray rules = (hostRules); !rules.isEmpty()) {                                                  \
            setHostRules(rules);                                                                                       \
        }                                                                                                              \
        OwnDisplay display;                                                                                            \
        QApplication app(argc, argv);                                                                                  \
        prepareApplication();                                                                                          \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
