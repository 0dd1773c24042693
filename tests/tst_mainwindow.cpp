// The main window as the user meets it, with its style applied: title, layout, fonts, texts,
// accessible names, focus, keys, closing.
#include "outboundaddress.h"
#include "styleloader.h"
#include "testsupport.h"

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

// Compares a freshly shown TForm1 with fixed expectations and then works it by keyboard. The style
// is applied once, before the first window is made, since sizes and fonts are measured as styled.
// One loopback server lasts for the whole run, while init opens a new window on its host for each
// test and data row and cleanup deletes it, so a test may close the window or move the focus
// freely. Widgets are looked up by object name, which makes those names part of what is tested.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void titleAndInitialState();
    void fixedSizeCentredWithoutMaximize();
    void controls_data();
    void controls();
    void statusPanels();
    void fonts_data();
    void fonts();
    void accessibleNames_data();
    void accessibleNames();
    void browserLiesUnderTheList();
    void focusStartsOnExit();
    void keyOnExitCloses_data();
    void keyOnExitCloses();
    void tabOrder();
    void enterInKeywordStartsNoQuery();
    void closeBoxCloses();

private:
    // Owned by this object as its parent.
    LoopbackServer *m_server = nullptr;
    // Has no parent: made in init and deleted in cleanup, so it is valid only while a test runs.
    TForm1 *m_form = nullptr;
};

void TestMainWindow::initTestCase()
{
    // A failure here keeps the test functions from running, so none of them measures an unstyled
    // window.
    QVERIFY(applyVisualStyle(QStringLiteral("Turquoise Gray")));
    m_server = new LoopbackServer(this);
}

void TestMainWindow::init()
{
    // The server outlives the windows, so requests made by an earlier test are dropped before the
    // new window opens.
    m_server->clearRequests();
    m_form = new TForm1(m_server->host());
    m_form->show();
    // QApplication::focusWidget() gives a widget only while the window is active, and the focus
    // and key tests send their keys to it.
    QVERIFY(QTest::qWaitForWindowActive(m_form));
}

void TestMainWindow::cleanup()
{
    // Also right after a test that closed the window: closing only hides it, and the object lives
    // until here.
    delete m_form;
    m_form = nullptr;
}

void TestMainWindow::titleAndInitialState()
{
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Korvela1.0.20140401"));
    QCOMPARE(SoftName, QStringLiteral("Korvela"));
    QCOMPARE(SoftCode, QStringLiteral("MOVRAKSEL"));

    auto *pages = widgetNamed<QTabWidget>(m_form, "PageControl1");
    QCOMPARE(pages->tabText(0), QStringLiteral("Korvela"));
    QCOMPARE(pages->count(), 4);
    QCOMPARE(pages->tabText(1), QStringLiteral("宝贝明细"));
    QCOMPARE(pages->tabText(2), QStringLiteral("标题词根"));
    QCOMPARE(pages->tabText(3), QStringLiteral("关于"));
    // Must come before the loop below, which changes the current page.
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("TabSheet1"));

    QCOMPARE(widgetNamed<QLineEdit>(m_form, "Edit_Key")->text(), QStringLiteral("枸杞子"));
    QVERIFY(widgetNamed<TitleMemo>(m_form, "Memo1")->isEmpty());
    auto *status = widgetNamed<StatusBar>(m_form, "StatusBar1");
    QVERIFY(status->panelText(StatusPanels::ActivityPanel).isEmpty());
    QVERIFY(status->panelText(StatusPanels::TotalPanel).isEmpty());
    QVERIFY(widgetNamed<WebBrowser>(m_form, "WebBrowser1")->Silent());

    auto *version = widgetNamed<QLineEdit>(m_form, "Edit_SoftVer");
    QCOMPARE(version->text(), QStringLiteral("1.0.20140401"));
    QVERIFY(!version->isVisible());
    // A widget on a page that is not current is never visible, so the check above speaks only for
    // the first page. Each other page is brought to the front to show that the version stays
    // hidden there too.
    for (int page = 1; page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        QVERIFY(!version->isVisible());
    }
}

void TestMainWindow::fixedSizeCentredWithoutMaximize()
{
    QCOMPARE(m_form->size(), QSize(595, 566));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(m_form->minimumSize(), m_form->maximumSize());
    QVERIFY(!(m_form->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(m_form->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(m_form->windowFlags() & Qt::WindowCloseButtonHint);
    const QRect desktop = m_form->screen()->virtualGeometry();
    // The centre is that of the whole virtual desktop, which may span several screens. Two pixels
    // are allowed for rounding: a 595 pixel frame on a 1920 pixel desktop leaves 1325, which
    // cannot be halved evenly, and the same can happen vertically.
    QVERIFY((m_form->frameGeometry().center() - desktop.center()).manhattanLength() <= 2);
}

void TestMainWindow::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // Positions are relative to the parent widget, so rows compare directly only within one
    // parent. On the form, the pages end at 510, the buttons run from 516 to 541, and the status
    // bar from 547 to 566, the form's height.
    QTest::addColumn<QRect>("geometry");

    QTest::newRow("PageControl1") << QStringLiteral("PageControl1") << QString() << QRect(0, 0, 595, 510);
    QTest::newRow("GroupBox1") << QStringLiteral("GroupBox1") << QString() << QRect(0, 0, 587, 49);
    QTest::newRow("Label2") << QStringLiteral("Label2") << QStringLiteral("请输入宝贝名称") << QRect(16, 21, 91, 19);
    QTest::newRow("Button3") << QStringLiteral("Button3") << QStringLiteral("查询") << QRect(313, 18, 75, 25);
    QTest::newRow("Edit_Key") << QStringLiteral("Edit_Key") << QStringLiteral("枸杞子") << QRect(130, 18, 177, 27);
    QTest::newRow("GroupBox2") << QStringLiteral("GroupBox2") << QStringLiteral("宝贝标题列表")
                               << QRect(0, 49, 587, 424);
    QTest::newRow("WebBrowser1") << QStringLiteral("WebBrowser1") << QString() << QRect(322, 103, 785, 97);
    // Fills GroupBox2 up to a 2 pixel edge: 2 + 583 + 2 = 587 across, and 21 + 401 + 2 = 424 down,
    // where the first 21 hold the title.
    QTest::newRow("Memo1") << QStringLiteral("Memo1") << QString() << QRect(2, 21, 583, 401);
    QTest::newRow("StatusBar1") << QStringLiteral("StatusBar1") << QString() << QRect(0, 547, 595, 19);
    QTest::newRow("Button1") << QStringLiteral("Button1") << QStringLiteral("退出") << QRect(504, 516, 75, 25);
    QTest::newRow("Edit_SoftVer") << QStringLiteral("Edit_SoftVer") << QStringLiteral("1.0.20140401")
                                  << QRect(317, 82, 121, 27);
    QTest::newRow("Button2") << QStringLiteral("Button2") << QStringLiteral("软件更新") << QRect(414, 516, 75, 25);
    QTest::newRow("Button4") << QStringLiteral("Button4") << QStringLiteral("淘宝卖家QQ群") << QRect(280, 516, 121, 25);
}

void TestMainWindow::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QRect, geometry);

    QWidget *widget = m_form->findChild<QWidget *>(name);
    QVERIFY2(widget, qPrintable(name));
    // Read as properties so that one body serves every widget type: buttons, labels and line edits
    // have text, group boxes have title. A widget with neither gives an invalid QVariant, which
    // turns into the empty string its row expects.
    QVariant shown = widget->property("text");
    if (!shown.isValid()) {
        shown = widget->property("title");
    }
    QCOMPARE(shown.toString(), text);
    QCOMPARE(widget->geometry(), geometry);
}

void TestMainWindow::statusPanels()
{
    auto *bar = widgetNamed<StatusBar>(m_form, "StatusBar1");
    QCOMPARE(widgetNamed<QLabel>(bar, "activityPanelLabel")->geometry(), QRect(0, 0, 300, 19));
    // The second panel starts where the first ends and takes the rest of the width: 300 + 295 =
    // 595.
    QCOMPARE(widgetNamed<QLabel>(bar, "totalPanelLabel")->geometry(), QRect(300, 0, 295, 19));
    // The About text wraps at its width; the label grows to show every line.
    auto *about = widgetNamed<QLabel>(m_form, "Label1");
    QCOMPARE(about->pos(), QPoint(144, 128));
    QCOMPARE(about->width(), 296);
    QVERIFY(about->height() >= 19);
    QVERIFY(about->height() >= about->heightForWidth(296));
    // One line: the maker's site name, one blank, its address, six blanks, the motto.
    QCOMPARE(about->text(),
             QStringLiteral("Korvela软件工作室 http://") + UpdateHost + QStringLiteral("      我为人人 人人为我"));
}

void TestMainWindow::fonts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("pixelSize");

    for (const char *name : {"PageControl1", "TabSheet1", "GroupBox1", "Label2", "Button3", "Edit_Key", "GroupBox2",
                             "TabSheet2", "Label1", "Button1", "Edit_SoftVer", "Button2", "Button4"}) {
        QTest::newRow(name) << QString::fromLatin1(name) << 13;
    }
    QTest::newRow("Memo1") << QStringLiteral("Memo1") << 15;
    // Memo1 is a wrapper around this text edit, so the larger font has to reach the inner widget,
    // where the titles are drawn.
    QTest::newRow("Memo1's text") << QStringLiteral("titlesPlainTextEdit") << 15;
    // The name Qt itself gives to the tab bar inside a QTabWidget.
    QTest::newRow("the tab bar") << QStringLiteral("qt_tabwidget_tabbar") << 13;
}

void TestMainWindow::fonts()
{
    QFETCH(QString, name);
    QFETCH(int, pixelSize);
    QWidget *widget = m_form->findChild<QWidget *>(name);
    QVERIFY2(widget, qPrintable(name));
    // QFont::family() is the family asked for, not the one found, so this holds on a machine
    // without the font.
    QCOMPARE(widget->font().family(), QStringLiteral("微软雅黑"));
    // pixelSize() is -1 for a font sized in points, so the sizes must be set in pixels.
    QCOMPARE(widget->font().pixelSize(), pixelSize);
}

void TestMainWindow::accessibleNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("accessibleName");

    QTest::newRow("keyword") << QStringLiteral("Edit_Key") << QStringLiteral("请输入宝贝名称");
    QTest::newRow("list") << QStringLiteral("Memo1") << QStringLiteral("宝贝标题列表");
    QTest::newRow("list's text, where the focus goes")
        << QStringLiteral("titlesPlainTextEdit") << QStringLiteral("宝贝标题列表");
    QTest::newRow("query") << QStringLiteral("Button3") << QStringLiteral("查询");
    QTest::newRow("exit") << QStringLiteral("Button1") << QStringLiteral("退出");
    QTest::newRow("update") << QStringLiteral("Button2") << QStringLiteral("软件更新");
    QTest::newRow("group") << QStringLiteral("Button4") << QStringLiteral("淘宝卖家QQ群");
    QTest::newRow("activity panel") << QStringLiteral("activityPanelLabel") << QStringLiteral("查询状态");
    QTest::newRow("total panel") << QStringLiteral("totalPanelLabel") << QStringLiteral("宝贝总数");
    QTest::newRow("status bar") << QStringLiteral("StatusBar1") << QStringLiteral("状态栏");
    QTest::newRow("list box") << QStringLiteral("GroupBox2") << QStringLiteral("宝贝标题列表");
    QTest::newRow("search box") << QStringLiteral("GroupBox1") << QStringLiteral("宝贝查询");
    QTest::newRow("pages") << QStringLiteral("PageControl1") << QStringLiteral("Korvela");
    QTest::newRow("search page") << QStringLiteral("TabSheet1") << QStringLiteral("Korvela");
    QTest::newRow("about page") << QStringLiteral("TabSheet2") << QStringLiteral("关于");
    QTest::newRow("prompt") << QStringLiteral("Label2") << QStringLiteral("请输入宝贝名称");
}

void TestMainWindow::accessibleNames()
{
    QFETCH(QString, name);
    QFETCH(QString, accessibleName);
    QWidget *widget = m_form->findChild<QWidget *>(name);
    QVERIFY2(widget, qPrintable(name));
    // Asked through the accessibility interface, as a screen reader does, so a name Qt derives
    // from a button's text or a box's title counts as well as one set explicitly. The interface
    // belongs to Qt and must not be deleted.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), accessibleName);
}

void TestMainWindow::browserLiesUnderTheList()
{
    auto *box = widgetNamed<QGroupBox>(m_form, "GroupBox2");
    auto *browser = widgetNamed<WebBrowser>(m_form, "WebBrowser1");
    auto *memo = widgetNamed<TitleMemo>(m_form, "Memo1");
    QCOMPARE(browser->geometry(), QRect(322, 103, 785, 97));
    // In the box's coordinates, inside both widgets: the browser covers x from 322 and y from 103
    // to 199, the list x from 2 to 584 and y from 21 to 421.
    const QPoint inBoth(400, 150);
    QVERIFY(memo->geometry().contains(inBoth));
    QWidget *top = box->childAt(inBoth);
    // childAt returns the innermost widget at the point, which may be a part of the list's text
    // edit, so a descendant of the list is accepted too.
    QVERIFY(top == memo || memo->isAncestorOf(top));
}

void TestMainWindow::focusStartsOnExit()
{
    QCOMPARE(QApplication::focusWidget(), widgetNamed<QPushButton>(m_form, "Button1"));
}

// Return on the main keyboard and Enter on the keypad are different key codes, so each has its own
// row.
void TestMainWindow::keyOnExitCloses_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

void TestMainWindow::keyOnExitCloses()
{
    QFETCH(int, key);
    // Goes to whatever has the focus, so this relies on the window starting with the focus on
    // Button1.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    // Polled, so a close that comes only after the key event has been handled counts too.
    QTRY_VERIFY(!m_form->isVisible());
}

void TestMainWindow::tabOrder()
{
    // The full round: the focus starts on Button1, and the eighth Tab must bring it back there.
    // Tab must also leave titlesPlainTextEdit; if the editor kept it as a character, its name
    // would be seen twice in a row.
    const QStringList expected{QStringLiteral("Button2"),  QStringLiteral("qt_tabwidget_tabbar"),
                               QStringLiteral("Button3"),  QStringLiteral("pagesSpinBox"),
                               QStringLiteral("Edit_Key"), QStringLiteral("titlesPlainTextEdit"),
                               QStringLiteral("Button4"),  QStringLiteral("Button1")};
    QStringList seen;
    for (int i = 0; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen.append(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(seen, expected);
}

void TestMainWindow::enterInKeywordStartsNoQuery()
{
    auto *keyword = widgetNamed<QLineEdit>(m_form, "Edit_Key");
    keyword->setFocus();
    // The keys must not be sent before the focus has arrived, or the test would not show what they
    // do in the field.
    QTRY_COMPARE(QApplication::focusWidget(), keyword);
    QTest::keyClick(keyword, Qt::Key_Return);
    QTest::keyClick(keyword, Qt::Key_Enter);
    // Nothing should happen; give a wrongly started query the time to reach the server.
    QTest::qWait(500);
    QVERIFY(m_server->requests().isEmpty());
    // The same keys close the window when Button1 has the focus, so an open window shows that they
    // did not reach it from the keyword field.
    QVERIFY(m_form->isVisible());
}

void TestMainWindow::closeBoxCloses()
{
    // close() returns true only if the window accepted the request, so this would also catch a
    // close that is refused.
    QVERIFY(m_form->close());
    QVERIFY(!m_form->isVisible());
}

KORVELA_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
