// The main window as the user meets it, with its style applied: title, layout, fonts, texts,
// accessible names, focus, keys, closing.
#include "itemspage.h"
#include "outboundaddress.h"
#include "styleloader.h"
#include "testsupport.h"
#include "wallnotice.h"

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

// Drives a live TForm1 through Qt Test and compares its look, its accessibility tree and its
// answers to keys and mouse with fixed values. The style and one loopback server are set up once
// for the whole run; init then gives each test, and each data row of it, a fresh active window,
// which cleanup deletes. A slot ending in _data fills a table, and the slot named without that
// ending runs once per row and fetches its columns. Widgets are found by object name, so renaming
// one in the window breaks the tests that ask for it. Tests that need cells call fillTables first.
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
    void accessibleTree();
    void statusPanelsSpeak_data();
    void statusPanelsSpeak();
    void noPageInTheWindow();
    void focusStartsOnExit();
    void keyOnExitCloses_data();
    void keyOnExitCloses();
    void tabOrder();
    void tabChainOfEachPage_data();
    void tabChainOfEachPage();
    void tableInItsOwnWindow_data();
    void tableInItsOwnWindow();
    void pageKeysFromAnywhere_data();
    void pageKeysFromAnywhere();
    void areaKeys_data();
    void areaKeys();
    void enterStartsQuery_data();
    void enterStartsQuery();
    void closeBoxCloses();

private:
    // Items and titles in both tables, so the keys meet tables with cells in them.
    void fillTables();

    // Made once in initTestCase and shared by all tests; init empties its record of requests. The
    // test object owns it as QObject parent.
    LoopbackServer *m_server = nullptr;
    // Has no parent: init creates it and cleanup deletes it, so it is valid only while a test
    // runs.
    TForm1 *m_form = nullptr;
};

// Qt Test runs this once before the tests, and runs none of them if a check in here fails.
void TestMainWindow::initTestCase()
{
    // Comes before any window exists: the sizes and fonts expected below are those of the styled
    // window.
    QVERIFY(applyVisualStyle(QStringLiteral("Turquoise Gray")));
    m_server = new LoopbackServer(this);
}

void TestMainWindow::init()
{
    // Requests left from an earlier test would let enterStartsQuery pass before its key did
    // anything.
    m_server->clearRequests();
    // The form is pointed at the loopback server, which is where enterStartsQuery sees its request
    // arrive.
    m_form = new TForm1(m_server->host());
    m_form->show();
    // QApplication::focusWidget() is null while no window of the program is active, and the key
    // tests send their keys to it. If the window does not become active, the test is not run.
    QVERIFY(QTest::qWaitForWindowActive(m_form));
}

// Runs after a failed test as well, so a test may return at any check without tidying up. Closing
// the form must only hide it: a form that deleted itself on close would be deleted here a second
// time.
void TestMainWindow::cleanup()
{
    delete m_form;
    m_form = nullptr;
}

// Nothing is pressed before these checks, so they describe the window as its constructor and first
// showing leave it. The title is SoftName followed directly by the version that Edit_SoftVer
// holds.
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
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("TabSheet1"));

    QCOMPARE(widgetNamed<QLineEdit>(m_form, "Edit_Key")->text(), QStringLiteral("枸杞子"));
    QVERIFY(widgetNamed<TitleMemo>(m_form, "Memo1")->isEmpty());
    auto *status = widgetNamed<StatusBar>(m_form, "StatusBar1");
    QVERIFY(status->panelText(StatusPanels::ActivityPanel).isEmpty());
    QVERIFY(status->panelText(StatusPanels::TotalPanel).isEmpty());
    // The page the search reads is the browser's, which runs apart: the window holds no page.
    auto *browser = m_form->findChild<ChromiumBrowser *>(QStringLiteral("WebBrowser1"));
    // Found as a QObject; noPageInTheWindow asks for a widget of the same name and must get none.
    QVERIFY(browser);
    QCOMPARE(browser->parent(), m_form);
    QVERIFY(!browser->isPageWindowShown());
    // isHidden asks about the notice's own state. !isVisible would also hold if merely a parent
    // were hidden.
    QVERIFY(widgetNamed<WallNotice>(m_form, "wallNotice")->isHidden());

    auto *version = widgetNamed<QLineEdit>(m_form, "Edit_SoftVer");
    QCOMPARE(version->text(), QStringLiteral("1.0.20140401"));
    QVERIFY(!version->isVisible());
    // A widget on a page that is not current is invisible whatever its own state, so one check
    // would prove little. Page 0 was checked above while current; the loop turns to pages 1, 2 and
    // 3 in turn.
    for (int page = 1; page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        QVERIFY(!version->isVisible());
    }
}

void TestMainWindow::fixedSizeCentredWithoutMaximize()
{
    QCOMPARE(m_form->size(), QSize(595, 566));
    // Equal minimum and maximum are what keep the user from resizing the window.
    QCOMPARE(m_form->minimumSize(), m_form->maximumSize());
    QVERIFY(!(m_form->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(m_form->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(m_form->windowFlags() & Qt::WindowCloseButtonHint);
    // The virtual geometry spans all screens joined into one desktop. The frame, title bar
    // included, is centred on it, and a Manhattan distance of 2 leaves room for integer rounding:
    // 1 off both ways passes, 2 and 1 off does not.
    const QRect desktop = m_form->screen()->virtualGeometry();
    QVERIFY((m_form->frameGeometry().center() - desktop.center()).manhattanLength() <= 2);
}

// Geometry is relative to each widget's parent, and the numbers depend on one another. GroupBox2
// starts at 49, where GroupBox1 ends, and the status bar's 547 + 19 gives the window height of
// 566. Moving one control usually means changing several rows.
void TestMainWindow::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("geometry");

    QTest::newRow("PageControl1") << QStringLiteral("PageControl1") << QString() << QRect(0, 0, 595, 510);
    QTest::newRow("GroupBox1") << QStringLiteral("GroupBox1") << QString() << QRect(0, 0, 587, 49);
    QTest::newRow("Label2") << QStringLiteral("Label2") << QStringLiteral("请输入宝贝名称") << QRect(16, 21, 91, 19);
    QTest::newRow("Button3") << QStringLiteral("Button3") << QStringLiteral("查询") << QRect(313, 18, 75, 25);
    QTest::newRow("Edit_Key") << QStringLiteral("Edit_Key") << QStringLiteral("枸杞子") << QRect(130, 18, 177, 27);
    QTest::newRow("GroupBox2") << QStringLiteral("GroupBox2") << QStringLiteral("宝贝标题列表")
                               << QRect(0, 49, 587, 424);
    // Same corner and width as Memo1 in the next row: the notice lies over the top 64 pixels of
    // the list and takes no room from it.
    QTest::newRow("wallNotice") << QStringLiteral("wallNotice") << QString() << QRect(2, 21, 583, 64);
    QTest::newRow("Memo1") << QStringLiteral("Memo1") << QString() << QRect(2, 21, 583, 401);
    QTest::newRow("StatusBar1") << QStringLiteral("StatusBar1") << QString() << QRect(0, 547, 595, 19);
    QTest::newRow("Button1") << QStringLiteral("Button1") << QStringLiteral("退出") << QRect(504, 516, 75, 25);
    // Never visible, as titleAndInitialState checks, but its text and place are still fixed.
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

    // The rows name widgets of many classes, so the lookup is by plain QWidget and the text is
    // read as a property.
    QWidget *widget = m_form->findChild<QWidget *>(name);
    QVERIFY2(widget, qPrintable(name));
    // Labels, buttons and line edits have a "text" property. A group box has none, so the invalid
    // result sends it on to "title". A widget with neither, such as the tab widget, ends as an
    // empty string, which equals the QString() in its row.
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
    // The two panels share the bar without a gap: 300 + 295 = 595, the window's width.
    QCOMPARE(widgetNamed<QLabel>(bar, "activityPanelLabel")->geometry(), QRect(0, 0, 300, 19));
    QCOMPARE(widgetNamed<QLabel>(bar, "totalPanelLabel")->geometry(), QRect(300, 0, 295, 19));
    // The About text wraps at its width; the label grows to show every line.
    auto *about = widgetNamed<QLabel>(m_form, "Label1");
    QCOMPARE(about->pos(), QPoint(144, 128));
    QCOMPARE(about->width(), 296);
    // Two lower bounds instead of a fixed height, because the wrapped height depends on the font
    // in use: at least one row of 19 pixels, and at least what the text needs at 296 wide.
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

    // The row is named after the widget, so a failure names the control at once. These all share
    // 13 pixels; only the list differs, with 15.
    for (const char *name : {"PageControl1", "TabSheet1", "GroupBox1", "Label2", "Button3", "Edit_Key", "GroupBox2",
                             "TabSheet2", "Label1", "Button1", "Edit_SoftVer", "Button2", "Button4"}) {
        QTest::newRow(name) << QString::fromLatin1(name) << 13;
    }
    QTest::newRow("Memo1") << QStringLiteral("Memo1") << 15;
    // A child can override the font it inherits, so the editor inside Memo1 is asked separately
    // from Memo1 itself.
    QTest::newRow("Memo1's text") << QStringLiteral("titlesPlainTextEdit") << 15;
    // The object name Qt itself gives the tab bar inside a QTabWidget.
    QTest::newRow("the tab bar") << QStringLiteral("qt_tabwidget_tabbar") << 13;
}

void TestMainWindow::fonts()
{
    QFETCH(QString, name);
    QFETCH(int, pixelSize);
    QWidget *widget = m_form->findChild<QWidget *>(name);
    QVERIFY2(widget, qPrintable(name));
    // family() returns the family that was asked for, not the one the system substituted, so this
    // holds on a machine without the font.
    QCOMPARE(widget->font().family(), QStringLiteral("微软雅黑"));
    // pixelSize() is -1 for a font sized in points, so setting a point size anywhere here fails
    // the row.
    QCOMPARE(widget->font().pixelSize(), pixelSize);
}

// Fields without a caption of their own are expected to carry the words shown beside them:
// Edit_Key has the text of Label2, and Memo1 and the editor in it have the title of GroupBox2.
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
    // The box shows no title, as its row in controls_data says, so this name has to be set apart
    // from the title.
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
    // The interface belongs to Qt's accessibility cache and must not be deleted here.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), accessibleName);
}

namespace {
// The objects a screen reader reaches from the interface, depth first.
void collectAccessible(QAccessibleInterface *accessible, QList<QObject *> &objects, int depth = 0)
{
    // The depth limit ends the walk should a child lead back to one of its ancestors, which would
    // otherwise recurse without end.
    if (!accessible || depth > 30) {
        return;
    }
    objects.append(accessible->object());
    for (int i = 0; i < accessible->childCount(); ++i) {
        collectAccessible(accessible->child(i), objects, depth + 1);
    }
}

} // namespace

// Walks the tree twice, with the wall's notice hidden and then shown, since being in the tree
// depends on being visible. The last part checks the link between a box and its child in both
// directions.
void TestMainWindow::accessibleTree()
{
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(m_form);
    QVERIFY(window);
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Korvela1.0.20140401"));
    QList<QObject *> reached;
    collectAccessible(window, reached);
    // The list, its box and the bottom row are there; the wall's notice, hidden when there is no
    // wall, and the version field, which nobody sees, are not.
    for (const char *name : {"Memo1", "GroupBox2", "Button1", "StatusBar1", "activityPanelLabel"}) {
        QVERIFY2(reached.contains(m_form->findChild<QWidget *>(QLatin1String(name))), name);
    }
    auto *notice = widgetNamed<WallNotice>(m_form, "wallNotice");
    QVERIFY(!reached.contains(notice));
    QVERIFY(!reached.contains(widgetNamed<QLineEdit>(m_form, "Edit_SoftVer")));
    const QList<QWidget *> inNotice = notice->findChildren<QWidget *>();
    // What the notice holds must be absent too: a child reachable while its parent is hidden would
    // still be read out.
    for (QWidget *widget : inNotice) {
        QVERIFY2(!reached.contains(widget), widget->metaObject()->className());
    }
    // Shown at a wall, it is read out with what it holds.
    notice->show();
    // collectAccessible only appends, so without this the second walk would be judged together
    // with the first one's finds.
    reached.clear();
    collectAccessible(window, reached);
    QVERIFY(reached.contains(notice));
    QVERIFY(reached.contains(widgetNamed<QWidget>(m_form, "wallRememberLoginBox")));
    notice->hide();
    // Each child knows its place under its parent, as a screen reader's walk back up needs.
    QAccessibleInterface *box = QAccessible::queryAccessibleInterface(widgetNamed<QGroupBox>(m_form, "GroupBox2"));
    QCOMPARE(box->role(), QAccessible::Grouping);
    QAccessibleInterface *memo = QAccessible::queryAccessibleInterface(widgetNamed<TitleMemo>(m_form, "Memo1"));
    // indexOfChild gives -1 for an interface that is not a child, so this has to hold before the
    // index is used on the next line.
    QVERIFY(box->indexOfChild(memo) >= 0);
    QCOMPARE(box->child(box->indexOfChild(memo))->object(), memo->object());
}

// The spoken form is the panel's name, a full-width colon and the text: "宝贝总数", "：" and "共[12条]"
// give "宝贝总数：共[12条]". The panel travels as an int and is cast back to the enum in the test.
void TestMainWindow::statusPanelsSpeak_data()
{
    QTest::addColumn<int>("panel");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("finished") << int(StatusPanels::ActivityPanel) << "activityPanelLabel"
                              << QStringLiteral("查询完毕...") << QStringLiteral("查询状态：查询完毕...");
    QTest::newRow("wall") << int(StatusPanels::ActivityPanel) << "activityPanelLabel" << QStringLiteral("需要登录淘宝…")
                          << QStringLiteral("查询状态：需要登录淘宝…");
    QTest::newRow("total") << int(StatusPanels::TotalPanel) << "totalPanelLabel" << QStringLiteral("共[12条]")
                           << QStringLiteral("宝贝总数：共[12条]");
}

void TestMainWindow::statusPanelsSpeak()
{
    QFETCH(int, panel);
    QFETCH(QString, label);
    QFETCH(QString, text);
    QFETCH(QString, spoken);
    auto *bar = widgetNamed<StatusBar>(m_form, "StatusBar1");
    auto *panelLabel = widgetNamed<QLabel>(bar, qPrintable(label));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(panelLabel);
    QVERIFY(accessible);
    // Both panels of a new window are empty, so this is the bare name, kept to compare with after
    // the text is taken away again.
    const QString name = accessible->text(QAccessible::Name);

    // Read with its text while it shows it, by its own name alone when it is empty. (Its change
    // events reach a screen reader only while one is attached, which no headless test has.)
    bar->setPanelText(StatusPanels::Panel(panel), text);
    QCOMPARE(accessible->text(QAccessible::Name), spoken);
    QCOMPARE(accessible->role(), QAccessible::StaticText);
    // Emptying the panel must bring the bare name back; a name stored when the text was set would
    // fail here.
    bar->setPanelText(StatusPanels::Panel(panel), QString());
    QCOMPARE(accessible->text(QAccessible::Name), name);
    // The bar itself is what a screen reader's "read the status bar" looks for.
    QCOMPARE(QAccessible::queryAccessibleInterface(bar)->role(), QAccessible::StatusBar);
}

void TestMainWindow::noPageInTheWindow()
{
    // No widget of the window draws a web page or stands for the browser.
    QVERIFY(!m_form->findChild<QWidget *>(QStringLiteral("WebBrowser1")));
    const QList<QWidget *> widgets = m_form->findChildren<QWidget *>();
    // Checks class names, so a browser widget is caught under any object name, at any depth in the
    // window.
    for (const QWidget *widget : widgets) {
        const QByteArray className = widget->metaObject()->className();
        QVERIFY2(!className.contains("Web") && !className.contains("Browser"), className.constData());
    }
    // Counts how often the form itself is among the top-level widgets: once, so it is a window and
    // not embedded in another widget.
    QCOMPARE(QApplication::topLevelWidgets().count(m_form), 1);
    // The wall's notice over the top of the list is hidden: the seller sees the list there.
    auto *box = widgetNamed<QGroupBox>(m_form, "GroupBox2");
    auto *memo = widgetNamed<TitleMemo>(m_form, "Memo1");
    auto *notice = widgetNamed<WallNotice>(m_form, "wallNotice");
    QVERIFY(notice->isHidden());
    // Both rectangles are read in the coordinates of GroupBox2. With the geometry from
    // controls_data the notice's centre is (293, 52), well inside the list.
    const QPoint underNotice = notice->geometry().center();
    QVERIFY(memo->geometry().contains(underNotice));
    // childAt skips hidden widgets and returns the innermost visible one, which may be a part
    // inside Memo1. Hence the test for an ancestor as well as for Memo1 itself.
    QWidget *top = box->childAt(underNotice);
    QVERIFY(top == memo || memo->isAncestorOf(top));
}

// tabOrder and keyOnExitCloses send their first key to whatever has the focus, so both rest on
// this.
void TestMainWindow::focusStartsOnExit()
{
    QCOMPARE(QApplication::focusWidget(), widgetNamed<QPushButton>(m_form, "Button1"));
}

// Return on the main block and Enter on the keypad are different key codes. Space clicks any push
// button, but the other two click one only if it is a default or auto-default button or handles
// them itself.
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
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    // The form is still read after it has closed, so it must not be deleted by closing. The check
    // is repeated while events are processed, as the close need not happen within the key press.
    QTRY_VERIFY(!m_form->isVisible());
}

void TestMainWindow::tabOrder()
{
    // The stops after Button1, where the focus starts. The eighth Tab must arrive back at Button1,
    // so the list is the whole ring of the first page, and Button4 after titlesPlainTextEdit shows
    // that Tab leaves the list instead of being typed into it.
    const QStringList expected{QStringLiteral("Button2"),  QStringLiteral("qt_tabwidget_tabbar"),
                               QStringLiteral("Button3"),  QStringLiteral("pagesSpinBox"),
                               QStringLiteral("Edit_Key"), QStringLiteral("titlesPlainTextEdit"),
                               QStringLiteral("Button4"),  QStringLiteral("Button1")};
    QStringList seen;
    for (int i = 0; i < expected.size(); ++i) {
        // The focus is asked for anew each round, so each Tab goes to the widget the previous one
        // reached.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen.append(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(seen, expected);
}

// Puts three items on page 1 at places 1 to 3, priced 19.9, 20.9 and 21.9 with ids 100 to 102, and
// their titles into the list in the same order. Call it before touching a cell: it waits for both
// models to have rows.
void TestMainWindow::fillTables()
{
    Items items;
    auto *memo = widgetNamed<TitleMemo>(m_form, "Memo1");
    const QStringList titles{QStringLiteral("宁夏枸杞子 特级 500g"), QStringLiteral("中宁枸杞 头茬 免洗 250g"),
                             QStringLiteral("黑枸杞 青海 野生 100g")};
    for (int i = 0; i < titles.size(); ++i) {
        Item item;
        item.page = 1;
        item.place = i + 1;
        item.title = titles.at(i);
        item.price = 19.9 + i;
        item.address = QStringLiteral("https://item.taobao.com/item.htm?id=%1").arg(100 + i);
        items.append(item);
        memo->appendLine(titles.at(i));
    }
    widgetNamed<ItemsPage>(m_form, "itemsPage")->setItems(items);
    KORVELA_WAIT(widgetNamed<QTableView>(m_form, "itemsTableView")->model()->rowCount() == 3);
    // Only some rows are asked for here, not a number: callers need no more than a first row to
    // stand on.
    KORVELA_WAIT(widgetNamed<QTableView>(m_form, "rootsTableView")->model()->rowCount() > 0);
}

// Page is the tab's index from 0 to 3. An empty table name marks a page without a table, where the
// walk starts from Button1 instead.
void TestMainWindow::tabChainOfEachPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("table");
    // The table went into its own window and came back first.
    QTest::addColumn<bool>("returned");
    QTest::newRow("search") << 0 << QString() << false;
    QTest::newRow("items") << 1 << QStringLiteral("itemsTableView") << false;
    QTest::newRow("roots") << 2 << QStringLiteral("rootsTableView") << false;
    QTest::newRow("about") << 3 << QString() << false;
    QTest::newRow("items back from its window") << 1 << QStringLiteral("itemsTableView") << true;
    QTest::newRow("roots back from its window") << 2 << QStringLiteral("rootsTableView") << true;
}

// Walks the focus with Tab until it comes back to the start, then with Shift+Tab, and requires the
// same ring both ways. Then it compares the ring with the widgets in both directions: each visible
// stop is in it, and nothing in it is invisible or unnamed.
void TestMainWindow::tabChainOfEachPage()
{
    QFETCH(int, page);
    QFETCH(QString, table);
    QFETCH(bool, returned);
    fillTables();
    // As after an export, when the bottom row offers its folder.
    widgetNamed<QPushButton>(m_form, "openFolderPushButton")->show();
    auto *pages = widgetNamed<QTabWidget>(m_form, "PageControl1");
    pages->setCurrentIndex(page);
    if (returned) {
        QTest::keyClick(m_form, Qt::Key_N, Qt::ControlModifier);
        // window() gives the topmost window around the table, so it tells where the table is at
        // this moment. The same question is asked again after Escape, when the answer must be the
        // form.
        QWidget *own = widgetNamed<QTableView>(m_form, qPrintable(table))->window();
        QVERIFY(own != m_form);
        QTRY_COMPARE(QApplication::activeWindow(), own);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_COMPARE(widgetNamed<QTableView>(m_form, qPrintable(table))->window(), m_form);
        // The form has to be active again before the walk, or the focus would not be in it.
        QVERIFY(QTest::qWaitForWindowActive(m_form));
    }
    auto *exit = widgetNamed<QPushButton>(m_form, "Button1");
    // Gives each row the same starting point, whatever the steps above did to the focus.
    exit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), exit);
    if (!table.isEmpty()) {
        // Into the table and onto a cell: the keys must leave from there.
        auto *view = widgetNamed<QTableView>(m_form, qPrintable(table));
        view->setFocus();
        view->setCurrentIndex(view->model()->index(0, 1));
        QTRY_COMPARE(QApplication::focusWidget(), view);
    }
    QWidget *start = QApplication::focusWidget();

    // Notes the focus after each press and stops once it is back at from. The start therefore
    // stands last and not first: a ring A, B, C walked from A gives B, C, A. A chain that never
    // returns ends after 60 presses, and the caller sees that by the last entry.
    const auto walk = [](Qt::Key key, Qt::KeyboardModifiers modifiers, QWidget *from) {
        QList<QWidget *> seen;
        for (int i = 0; i < 60; ++i) {
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
            seen.append(QApplication::focusWidget());
            if (seen.constLast() == from) {
                break;
            }
        }
        return seen;
    };
    const QList<QWidget *> forward = walk(Qt::Key_Tab, Qt::NoModifier, start);

    QVERIFY2(forward.constLast() == start, "Tab did not come back to where it started");
    // Qt reports Shift+Tab as the key Backtab with Shift held, so that is what is sent.
    const QList<QWidget *> backward = walk(Qt::Key_Backtab, Qt::ShiftModifier, start);
    QVERIFY2(backward.constLast() == start, "Shift+Tab did not come back to where it started");
    // The same ring, walked the other way.
    QList<QWidget *> reversed(backward.crbegin() + 1, backward.crend());
    // For a ring A, B, C the backward walk is C, B, A. Dropping its last entry and reversing gives
    // B, C; adding the start gives B, C, A, the same as forward.
    reversed.append(start);
    // Compared by name, so a mismatch prints something readable instead of addresses.
    const auto names = [](const QList<QWidget *> &widgets) {
        QStringList list;
        for (const QWidget *widget : widgets) {
            list.append(widget->objectName());
        }
        return list;
    };
    QCOMPARE(names(reversed), names(forward));

    // Every control the seller sees that takes the focus by Tab is in the ring, once.
    const QList<QWidget *> all = m_form->findChildren<QWidget *>();
    for (QWidget *widget : all) {
        // Widgets on the other pages are invisible and drop out here. One with a focus proxy hands
        // its focus on, so it never appears in the ring itself.
        if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) &&
            !widget->focusProxy()) {
            // A label's link is a stop of its own after the label's.
            const int stops = qobject_cast<QLabel *>(widget) ? 2 : 1;
            QVERIFY2(forward.count(widget) == stops, qPrintable(widget->objectName()));
        }
    }
    for (QWidget *widget : forward) {
        QVERIFY2(widget->isVisible(), qPrintable(widget->objectName()));
        // A screen reader says what has the focus: nothing there is unnamed.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        QVERIFY2(accessible && !accessible->text(QAccessible::Name).isEmpty(), qPrintable(widget->objectName()));
    }
}

// Two pages by three ways make six rows, with names such as "itemsPage, button".
void TestMainWindow::tableInItsOwnWindow_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("way");
    for (const auto &[page, content] : {std::pair{1, "itemsPage"}, std::pair{2, "rootsPage"}}) {
        for (const char *way : {"button", "double-click on the tab", "Ctrl+N"}) {
            QTest::addRow("%s, %s", content, way) << page << QString::fromLatin1(content) << QString::fromLatin1(way);
        }
    }
}

// Each of the three ways must lead to the same state: the page's content in a window of its own,
// still live, and back in place once that window closes.
void TestMainWindow::tableInItsOwnWindow()
{
    QFETCH(int, page);
    QFETCH(QString, content);
    QFETCH(QString, way);
    fillTables();
    auto *pages = widgetNamed<QTabWidget>(m_form, "PageControl1");
    pages->setCurrentIndex(page);
    auto *button = widgetNamed<QPushButton>(m_form, "newWindowPushButton");
    QVERIFY(button->isVisible());
    QCOMPARE(button->text(), QStringLiteral("在新窗口中查看"));
    if (way == u"button") {
        QTest::mouseClick(button, Qt::LeftButton);
    } else if (way == u"Ctrl+N") {
        // Sent to the form itself, not to a focused control, as the shortcut belongs to the
        // window.
        QTest::keyClick(m_form, Qt::Key_N, Qt::ControlModifier);
    } else {
        QTabBar *tabs = pages->tabBar();
        // tabRect is in the tab bar's own coordinates, as the click expects.
        QTest::mouseDClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(page).center());
    }
    // Found from the form although it now sits in another window, so that window must remain a
    // descendant of the form in the object tree.
    QWidget *shown = m_form->findChild<QWidget *>(content);
    QVERIFY(shown);
    QWidget *own = shown->window();
    QVERIFY(own != m_form);
    QVERIFY(QTest::qWaitForWindowActive(own));
    // For page 1 this is "宝贝明细 - Korvela".
    QCOMPARE(own->windowTitle(), pages->tabText(page) + QStringLiteral(" - Korvela"));
    QCOMPARE(QAccessible::queryAccessibleInterface(own)->role(), QAccessible::Window);
    // Room: larger than the page, and the seller may size and maximize it.
    QVERIFY(own->width() > 595 && own->height() > 566);
    QVERIFY(own->minimumSize() != own->maximumSize());
    // CustomizeWindowHint would switch off the window's default title bar buttons, maximize among
    // them.
    QVERIFY(!(own->windowFlags() & Qt::CustomizeWindowHint));
    // The page says where its table went, and the corner button is for pages that still hold one.
    auto *back = widgetNamed<QPushButton>(pages->widget(page), "bringBackPushButton");
    QVERIFY(back->isVisible());
    QVERIFY(!button->isVisible());
    // The same view, following the same search; its room goes to its text, not to an empty margin.
    auto *view = shown->findChild<QTableView *>();
    // Polled because columns may be laid out only after the window has its size; 2 pixels of slack
    // are allowed.
    QTRY_VERIFY(view->horizontalHeader()->length() >= view->viewport()->width() - 2);
    // Kept from before the list is cleared. The wait for 0 rows proves something only if the table
    // had rows, which the check on this count makes sure of.
    const int rows = view->model()->rowCount();
    auto *memo = widgetNamed<TitleMemo>(m_form, "Memo1");
    memo->appendLine(QStringLiteral("宁夏枸杞子 特级 500g"));
    memo->clear();
    KORVELA_WAIT(view->model()->rowCount() == 0);
    QVERIFY(rows > 0);

    // Closing it puts the table back on its page.
    QVERIFY(own->close());
    QCOMPARE(shown->window(), m_form);
    QVERIFY(shown->isVisible());
    QVERIFY(!back->isVisible());
    QVERIFY(button->isVisible());
    // The emptied window may outlive close() for a while, so its end is waited for.
    QTRY_VERIFY(m_form->findChildren<QWidget *>(QStringLiteral("pageWindow")).isEmpty());
}

// The page number moves by one and wraps at both ends: from 3 forward to 0, from 0 back to 3. Most
// rows start in a control that has its own use for Tab or the page keys, which must not win over
// the window's.
void TestMainWindow::pageKeysFromAnywhere_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("expected");

    const int ctrl = int(Qt::ControlModifier);
    const int ctrlShift = int(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("Ctrl+Tab in the item table") << "itemsTableView" << 1 << int(Qt::Key_Tab) << ctrl << 2;
    QTest::newRow("Ctrl+Shift+Tab in the item table")
        << "itemsTableView" << 1 << int(Qt::Key_Backtab) << ctrlShift << 0;
    QTest::newRow("Ctrl+PgDn in the root table") << "rootsTableView" << 2 << int(Qt::Key_PageDown) << ctrl << 3;
    QTest::newRow("Ctrl+PgUp in the root table") << "rootsTableView" << 2 << int(Qt::Key_PageUp) << ctrl << 1;
    QTest::newRow("Ctrl+Tab in the list") << "titlesPlainTextEdit" << 0 << int(Qt::Key_Tab) << ctrl << 1;
    QTest::newRow("Ctrl+PgUp in the list, round") << "titlesPlainTextEdit" << 0 << int(Qt::Key_PageUp) << ctrl << 3;
    QTest::newRow("Ctrl+PgDn in 页数") << "pagesSpinBox" << 0 << int(Qt::Key_PageDown) << ctrl << 1;
    QTest::newRow("Ctrl+Tab in the keyword") << "Edit_Key" << 0 << int(Qt::Key_Tab) << ctrl << 1;
    QTest::newRow("Ctrl+Tab on the last page, round") << "Button1" << 3 << int(Qt::Key_Tab) << ctrl << 0;
    QTest::newRow("Ctrl+Tab in my title") << "myTitleLineEdit" << 2 << int(Qt::Key_Tab) << ctrl << 3;
}

void TestMainWindow::pageKeysFromAnywhere()
{
    QFETCH(QString, focus);
    QFETCH(int, page);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, expected);
    fillTables();
    auto *pages = widgetNamed<QTabWidget>(m_form, "PageControl1");
    pages->setCurrentIndex(page);
    QWidget *widget = m_form->findChild<QWidget *>(focus);
    QVERIFY(widget);
    widget->setFocus();
    // A control may pass its focus on to a proxy, so either of the two counts as having it.
    QTRY_VERIFY(QApplication::focusWidget() == widget || QApplication::focusWidget() == widget->focusProxy());
    // Goes to the focused widget, which gets the key before its parents do, just as when a user
    // types.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(pages->currentIndex(), expected);
    // The keys change the page, not the control's own content.
    QCOMPARE(widgetNamed<QLineEdit>(m_form, "Edit_Key")->text(), QStringLiteral("枸杞子"));
    // The page that held the focus is now hidden, so the focus must have moved on to something
    // visible.
    QVERIFY(QApplication::focusWidget() && QApplication::focusWidget()->isVisible());
}

// The rows fix a ring of three areas: F6 goes from the tabs to the page, to the bottom row and
// back to the tabs, and Shift+F6 goes the other way. The corner button counts as lying before the
// page. Esc in a table stays on the page and goes to another control there.
void TestMainWindow::areaKeys_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Where the focus goes: a control's name, or "tabs" for the page control's tabs.
    QTest::addColumn<QString>("expected");
    const int none = int(Qt::NoModifier);
    const int shift = int(Qt::ShiftModifier);
    QTest::newRow("F6 in the bottom row: the tabs") << "Button1" << 1 << int(Qt::Key_F6) << none << "tabs";
    QTest::newRow("F6 on the tabs: the page") << "tabs" << 1 << int(Qt::Key_F6) << none << "itemsFilterLineEdit";
    QTest::newRow("F6 in the item table: the bottom row")
        << "itemsTableView" << 1 << int(Qt::Key_F6) << none << "Button4";
    QTest::newRow("Shift+F6 in the item table: the tabs")
        << "itemsTableView" << 1 << int(Qt::Key_F6) << shift << "tabs";
    QTest::newRow("Shift+F6 in the bottom row: the page")
        << "Button1" << 1 << int(Qt::Key_F6) << shift << "itemsFilterLineEdit";
    QTest::newRow("F6 on the tabs of the search: 查询") << "tabs" << 0 << int(Qt::Key_F6) << none << "Button3";
    QTest::newRow("F6 in the keyword: the bottom row") << "Edit_Key" << 0 << int(Qt::Key_F6) << none << "Button4";
    QTest::newRow("F6 on the corner button: the page")
        << "newWindowPushButton" << 2 << int(Qt::Key_F6) << none << "rootsTableView";
    QTest::newRow("Esc in the item table: the page's first control")
        << "itemsTableView" << 1 << int(Qt::Key_Escape) << none << "itemsFilterLineEdit";
    // The table is the page's first control: the next one.
    QTest::newRow("Esc in the root table: the page's next control")
        << "rootsTableView" << 2 << int(Qt::Key_Escape) << none << "withAdsCheckBox";
}

void TestMainWindow::areaKeys()
{
    QFETCH(QString, focus);
    QFETCH(int, page);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, expected);
    fillTables();
    auto *pages = widgetNamed<QTabWidget>(m_form, "PageControl1");
    pages->setCurrentIndex(page);
    // "tabs" is a name of these rows only, as the bar's object name is the one Qt gives it; the
    // comparison at the end translates back the same way.
    const auto named = [this, pages](const QString &name) {
        return name == u"tabs" ? pages->tabBar() : m_form->findChild<QWidget *>(name);
    };
    QWidget *widget = named(focus);
    QVERIFY(widget);
    widget->setFocus();
    QTRY_VERIFY(QApplication::focusWidget() == widget || QApplication::focusWidget() == widget->focusProxy());
    if (auto *table = qobject_cast<QTableView *>(widget)) {
        // On a cell, as a seller reading the table is.
        table->setCurrentIndex(table->model()->index(0, 1));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QWidget *now = QApplication::focusWidget();
    QVERIFY(now);
    QCOMPARE(now == pages->tabBar() ? QStringLiteral("tabs") : now->objectName(), expected);
    // Unlike the keys in pageKeysFromAnywhere, these move the focus without turning the page.
    QCOMPARE(pages->currentIndex(), page);
}

// Both key codes are tried in both fields, as a field may handle one and let the other through.
void TestMainWindow::enterStartsQuery_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("key");
    QTest::newRow("Return in the keyword") << QStringLiteral("Edit_Key") << int(Qt::Key_Return);
    QTest::newRow("Enter in the keyword") << QStringLiteral("Edit_Key") << int(Qt::Key_Enter);
    QTest::newRow("Return in 页数") << QStringLiteral("pagesSpinBox") << int(Qt::Key_Return);
    QTest::newRow("Enter in 页数") << QStringLiteral("pagesSpinBox") << int(Qt::Key_Enter);
}

void TestMainWindow::enterStartsQuery()
{
    QFETCH(QString, field);
    QFETCH(int, key);
    auto *widget = m_form->findChild<QWidget *>(field);
    QVERIFY(widget);
    widget->setFocus();
    QTRY_VERIFY(QApplication::focusWidget() == widget || QApplication::focusWidget() == widget->focusProxy());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    // As "查询": the search page is asked for, and the window stays.
    KORVELA_WAIT(!m_server->requests().isEmpty());
    // Return on Button1 closes the window, so this also shows that the key did not end up there.
    QVERIFY(m_form->isVisible());
}

// close() goes through the same close event as the title bar's box and returns false if the form
// refuses it. The form stays allocated until cleanup.
void TestMainWindow::closeBoxCloses()
{
    QVERIFY(m_form->close());
    QVERIFY(!m_form->isVisible());
}

// The class is declared in a .cpp, so the meta-object code moc makes for it has to be included
// below, after the declaration.
KORVELA_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
