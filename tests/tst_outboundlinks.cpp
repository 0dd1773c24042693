// The two outbound buttons hand their addresses to the desktop's browser, from either page.
#include "loopbackserver.h"
#include "testsupport.h"

#include "itemspage.h"

#include <QDesktopServices>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

// Stands in for the desktop's browser: QDesktopServices hands http and https addresses opened in
// this process to one catcher, which records them in order. Each test shows a window pointed at a
// loopback server, brings up the page it needs, empties the record, then clicks or presses a key
// and expects exactly one address. The handlers apply to the whole process, so they are set before
// the first test and removed after the last, while the catcher still exists.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    // Called by name through the meta-object system, so it must stay a slot called "open" taking
    // one QUrl; a rename would still compile.
    void open(const QUrl &url) { urls.append(url); }
};

class TestOutboundLinks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void opens_data();
    void opens();
    void itemOpensInTheBrowser();
    void aboutShowsTheVersionAndLinksTheSite();

private:
    UrlCatcher m_catcher;
};

void TestOutboundLinks::initTestCase()
{
    // Caught here instead of starting a browser.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_catcher, "open");
    // Handlers are kept per scheme: the buttons and the site link use http, the item's address
    // https.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_catcher, "open");
}

void TestOutboundLinks::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

void TestOutboundLinks::opens_data()
{
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<int>("page");
    // Empty leaves the version field as the window filled it; other text replaces it before the
    // click.
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("address");

    const QString update = QStringLiteral("http://www.korvela.example/?qq=MOVRAKSEL1.0.20140401");
    const QString group = QStringLiteral("http://www.korvela.example/qun/");
    QTest::newRow("update, search page") << QByteArray("Button2") << 0 << QString() << update;
    QTest::newRow("update, about page") << QByteArray("Button2") << 2 << QString() << update;
    QTest::newRow("update reads the version at the click")
        << QByteArray("Button2") << 0 << QStringLiteral("2.0.20260101")
        << QStringLiteral("http://www.korvela.example/?qq=MOVRAKSEL2.0.20260101");
    QTest::newRow("group, search page") << QByteArray("Button4") << 0 << QString() << group;
    QTest::newRow("group, about page") << QByteArray("Button4") << 2 << QString() << group;
}

void TestOutboundLinks::opens()
{
    QFETCH(QByteArray, button);
    QFETCH(int, page);
    QFETCH(QString, version);
    QFETCH(QString, address);

    LoopbackServer server;
    SearchWindow window(server.host());
    QVERIFY(QTest::qWaitForWindowExposed(window.form));
    widgetNamed<QTabWidget>(window.form, "PageControl1")->setCurrentIndex(page);
    if (!version.isEmpty()) {
        widgetNamed<QLineEdit>(window.form, "Edit_SoftVer")->setText(version);
    }
    // The catcher is shared by every row and test, so earlier addresses must go before counting.
    m_catcher.urls.clear();

    QTest::mouseClick(widgetNamed<QPushButton>(window.form, button.constData()), Qt::LeftButton);

    // A failed count returns here, so constFirst() is never reached on an empty list.
    QCOMPARE(m_catcher.urls.size(), 1);
    QCOMPARE(m_catcher.urls.constFirst().toString(), address);
    QVERIFY(server.requests().isEmpty());
}

void TestOutboundLinks::itemOpensInTheBrowser()
{
    LoopbackServer server;
    SearchWindow window(server.host());
    QVERIFY(QTest::qWaitForWindowExposed(window.form));
    Item item;
    item.page = 1;
    item.place = 1;
    item.title = QStringLiteral("宁夏枸杞子 特级 500g");
    item.address = QStringLiteral("https://item.taobao.com/item.htm?id=712345678901");
    window.memo->appendLine(item.title);
    auto *items = widgetNamed<ItemsPage>(window.form, "itemsPage");
    items->setItems({item});
    auto *view = widgetNamed<QTableView>(window.form, "itemsTableView");
    // Waits for the row, since index(0, 0) of an empty model is invalid and Enter would have no
    // item to open.
    KORVELA_WAIT(view->model()->rowCount() == 1);
    widgetNamed<QTabWidget>(window.form, "PageControl1")->setCurrentWidget(items);
    m_catcher.urls.clear();

    // Enter on the row, as a double-click does: the item goes the way of the window's links.
    view->setFocus();
    view->setCurrentIndex(view->model()->index(0, 0));
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(m_catcher.urls.size(), 1);
    QCOMPARE(m_catcher.urls.constFirst().toString(), item.address);
    QVERIFY(server.requests().isEmpty());
}

void TestOutboundLinks::aboutShowsTheVersionAndLinksTheSite()
{
    LoopbackServer server;
    SearchWindow window(server.host());
    // Active, not merely exposed: focusWidget() below is null while no window of the application
    // has the focus.
    QVERIFY(QTest::qWaitForWindowActive(window.form));
    auto *pages = widgetNamed<QTabWidget>(window.form, "PageControl1");
    pages->setCurrentIndex(pages->count() - 1);
    auto *label = widgetNamed<QLabel>(window.form, "versionLabel");
    QVERIFY(label->isVisible());
    QVERIFY(label->text().contains(QStringLiteral("版本 1.0.20140401")));
    m_catcher.urls.clear();

    // By the keyboard alone: Tab onto the label, Tab onto its link, Enter.
    label->setFocus(Qt::TabFocusReason);
    QTest::keyClick(label, Qt::Key_Tab);
    // The first Tab moves to the link inside the label, so the label keeps the focus and Return
    // reaches that link.
    QCOMPARE(QApplication::focusWidget(), label);
    QTest::keyClick(label, Qt::Key_Return);
    QCOMPARE(m_catcher.urls.size(), 1);
    QCOMPARE(m_catcher.urls.constFirst().toString(), QStringLiteral("http://www.korvela.example"));
}

KORVELA_TEST_MAIN(TestOutboundLinks)
#include "tst_outboundlinks.moc"
