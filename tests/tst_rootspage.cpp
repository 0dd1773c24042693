// The page "标题词根" as the seller meets it: it follows the title list (a search's or the seller's
// own lines), sorts, copies, checks the seller's title, and says so when there is no dictionary.
#include "rootspage.h"
#include "roottablemodel.h"
#include "testsupport.h"
#include "titlememo.h"
#include "titlerules.h"
#include "todaypages.h"
#include "wordsplitter.h"

#include <QAccessible>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

namespace {
// The expected figures below are worked out from these three lines: 连衣裙 and 收腰 stand in all three,
// 碎花 in the first and third, 法式 in the second alone, 气质 in the first alone, and the third holds
// the forbidden 最低价. Changing a title means recounting those tests.
const QStringList Titles{
    QStringLiteral("2024新款夏季女装雪纺连衣裙收腰显瘦气质碎花长裙"),
    QStringLiteral("雪纺连衣裙女夏2024新款法式收腰显瘦小个子裙子"),
    QStringLiteral("碎花连衣裙女夏季新款收腰显瘦雪纺裙最低价"),
};

// A list and the page that follows it, in a window of their own.
struct RootsFixture
{
    // The members are initialised in the order they are declared, so host exists before it becomes
    // a parent and memo is set before page takes it. The path can be replaced to try a page
    // without a dictionary.
    explicit RootsFixture(const QString &dictionaryDir = WordSplitter::defaultDictionaryDir())
        : memo(new TitleMemo(&host)), page(new RootsPage(memo, dictionaryDir, &host))
    {
        host.resize(600, 500);
        page->setGeometry(0, 0, 600, 500);
        host.show();
        // Tests append titles right after this call and then wait for the table, so they do not
        // depend on the dictionary being ready first.
        page->startLoading();
    }
    QTableView *view() const { return page->findChild<QTableView *>(QStringLiteral("rootsTableView")); }
    // Looked up by object name at the time of the call, so renaming the label in the page breaks
    // the tests that read the summary.
    QString summary() const { return page->findChild<QLabel *>(QStringLiteral("rootsSummaryLabel"))->text(); }
    // Reads through the view's own model, so row 0 is the top row as currently sorted. The same
    // row number can mean another root after a sort or a rebuild.
    QString cell(int row, int column) const { return view()->model()->index(row, column).data().toString(); }
    // The view's row of word, -1 when none.
    int rowOf(const QString &word) const
    {
        for (int row = 0; row < view()->model()->rowCount(); ++row) {
            if (cell(row, RootTableModel::WordColumn) == word) {
                return row;
            }
        }
        return -1;
    }
    // A disabled button ignores click(), so a test that goes on to wait for the effect would run
    // out of time.
    void click(const char *button) const { page->findChild<QPushButton *>(QLatin1String(button))->click(); }
    void typeSellerWord(const QString &word) const
    {
        // The commit text goes in at the cursor and removes nothing but a selection. A word left
        // over from an earlier call would stay joined to the new one, so the tests rely on the
        // field being empty again after a button has used it.
        auto *edit = page->findChild<QLineEdit *>(QStringLiteral("sellerWordLineEdit"));
        edit->setFocus();
        // Typed through the input method, as Chinese is.
        QInputMethodEvent typed;
        typed.setCommitString(word);
        QCoreApplication::sendEvent(edit, &typed);
    }
    void append(const QStringList &lines)
    {
        // One change of the list per line, with no return to the event loop in between; this is
        // what lets a test see several changes end in one table.
        for (const QString &line : lines) {
            memo->appendLine(line);
        }
    }

    // Owns the list and the page as its children, so the two pointers below need no delete. A page
    // deleted early by a test takes itself off the host's children and is not deleted twice.
    QWidget host;
    TitleMemo *memo;
    RootsPage *page;
};

// The titles differ in their number alone, so their common words occur in all of them. Different
// from values keep two batches apart: (0, 20000) ends at 19999 and (20000, 20000) starts at 20000.
QStringList gojiTitles(int from, int count)
{
    QStringList titles;
    for (int i = from; i < from + count; ++i) {
        titles.append(QStringLiteral("宁夏中宁枸杞子 第%1号 特级 头茬 500g 免洗").arg(i));
    }
    return titles;
}

// Whether the widget, as drawn, holds red text.
bool drawnRed(QWidget *widget)
{
    // Judged from the rendered pixels, so it does not matter whether the colour came from a
    // palette, a style sheet or rich text.
    const QImage image = widget->grab().toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            // All three channels are needed: black text fails on red, and a white ground (255,
            // 255, 255) passes on red but fails on green and blue. A strong red such as (200, 0,
            // 0) passes.
            if (colour.red() > 150 && colour.green() < 90 && colour.blue() < 90) {
                return true;
            }
        }
    }
    return false;
}
} // namespace

// Most slots build a RootsFixture of their own and share no state. The base class supplies the
// server and the main window that searchPageOfToday() works with. Q_OBJECT in a .cpp file needs
// the moc include at the end of the file.
class TestRootsPage : public SearchTestCase
{
    Q_OBJECT

private slots:
    void followsTheListAtMostEvery200Ms();
    void sortsByAClickedHeader();
    void redRowsFirstAndWhatColumnsMean();
    void selectedRootShowsItsTitles();
    void copiesRows();
    void salesOfEachRootsTitles();
    void checksTheSellersTitle();
    void titleCheckLine_data();
    void titleCheckLine();
    void missingDictionary();
    void sellersOwnWords();
    void fiveThousandTitles();
    void closingMidBuildDoesNotWaitForIt();
    void searchPageOfToday();
};

void TestRootsPage::followsTheListAtMostEvery200Ms()
{
    RootsFixture roots;
    // Connected before the first append, so a table shown at any point after the list changes is
    // counted.
    QSignalSpy shown(roots.page, &RootsPage::tableShown);
    roots.append(Titles);
    KORVELA_WAIT(roots.summary().startsWith(QStringLiteral("共3条标题")));
    // Three appends, one table.
    QTest::qWait(RootsPage::UpdateMs * 2);
    // The wait above gives a second table time to turn up; without it the count could be read too
    // early and a table per append would go unnoticed.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(roots.view()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("词根"));
    QCOMPARE(roots.cell(0, RootTableModel::TitlesColumn), QStringLiteral("3"));
    // 3 of 3 titles make 100%. The first place on the next line counts from 1, not from 0.
    QCOMPARE(roots.cell(0, RootTableModel::ShareColumn), QStringLiteral("100%"));
    QCOMPARE(roots.cell(0, RootTableModel::FirstColumn), QStringLiteral("1"));
    // Counts titles, not words: only the third title, with 最低价, holds a forbidden one.
    QVERIFY(roots.summary().contains(QStringLiteral("1条含违禁词")));

    // The seller's own line counts too, and a cleared list empties the table.
    roots.memo->setFocus();
    // The keys go to the focus proxy, the widget inside the memo that takes the typing. No Enter
    // is sent: the unfinished line already counts as the fourth title.
    QTest::keyClicks(roots.memo->focusProxy(), QStringLiteral("Goji Goji"));
    KORVELA_WAIT(roots.summary().startsWith(QStringLiteral("共4条标题")));
    roots.memo->clear();
    KORVELA_WAIT(roots.summary().startsWith(QStringLiteral("共0条标题，0个词根")));
    QCOMPARE(roots.view()->model()->rowCount(), 0);
}

void TestRootsPage::sortsByAClickedHeader()
{
    RootsFixture roots;
    roots.append(Titles);
    KORVELA_WAIT(roots.view()->model()->rowCount() > 10);
    // Strongest first: by titles, ties by first place.
    for (int row = 1; row < roots.view()->model()->rowCount(); ++row) {
        const int before = roots.cell(row - 1, RootTableModel::TitlesColumn).toInt();
        const int now = roots.cell(row, RootTableModel::TitlesColumn).toInt();
        // A pair passes when the title count falls, or when it is equal and the first place does
        // not go back. For counts 3, 3, 2 the first pair is decided by first place and the second
        // by count alone.
        QVERIFY(before > now || (before == now && roots.cell(row - 1, RootTableModel::FirstColumn).toInt() <=
                                                      roots.cell(row, RootTableModel::FirstColumn).toInt()));
    }
    QHeaderView *header = roots.view()->horizontalHeader();
    // A header view takes its mouse events on the viewport, and the section's position there
    // already allows for scrolling. The point lies 5 pixels inside the section, at half height.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(RootTableModel::FirstColumn) + 5, header->height() / 2));
    KORVELA_WAIT(header->sortIndicatorSection() == RootTableModel::FirstColumn);
    const int rows = roots.view()->model()->rowCount();
    const int firstOfFirst = roots.cell(0, RootTableModel::FirstColumn).toInt();
    const int firstOfLast = roots.cell(rows - 1, RootTableModel::FirstColumn).toInt();
    // Compares just the two ends of the column, so it holds whether the first click sorts up or
    // down.
    QVERIFY(firstOfFirst != firstOfLast);
}

void TestRootsPage::redRowsFirstAndWhatColumnsMean()
{
    RootsFixture roots;
    roots.append(Titles);
    KORVELA_WAIT(roots.view()->model()->rowCount() > 10);
    QHeaderView *header = roots.view()->horizontalHeader();
    // Runs to ColumnCount, so a column added later needs a header tooltip too.
    for (int column = 0; column < RootTableModel::ColumnCount; ++column) {
        QVERIFY(!roots.view()->model()->headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString().isEmpty());
    }
    // One click on 提示: the forbidden words, red, lead.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(RootTableModel::HintColumn) + 5, header->height() / 2));
    KORVELA_WAIT(header->sortIndicatorSection() == RootTableModel::HintColumn);
    QCOMPARE(roots.cell(0, RootTableModel::HintColumn), QStringLiteral("违禁"));
    // The last row has a blank hint, which shows that rows without a warning sort behind the red
    // ones.
    QVERIFY(roots.cell(roots.view()->model()->rowCount() - 1, RootTableModel::HintColumn).isEmpty());
}

void TestRootsPage::selectedRootShowsItsTitles()
{
    RootsFixture roots;
    roots.append(Titles);
    // A fourth title with no root in common with the dresses, so a label that listed the whole
    // list would show 4 titles instead of 3.
    roots.append({QStringLiteral("纯棉T恤 男 短袖")});
    KORVELA_WAIT(roots.view()->model()->rowCount() > 10);
    auto *label = roots.page->findChild<QLabel *>(QStringLiteral("rootTitlesLabel"));
    QVERIFY(label);
    QVERIFY(!label->isVisible());
    // The strongest root, in the three dress titles and not in the shirt's.
    roots.view()->setFocus();
    roots.view()->setCurrentIndex(roots.view()->model()->index(0, 0));
    // Read with no wait: the label has to be filled and shown within the selection change itself.
    QVERIFY(label->isVisible());
    const QString word = roots.cell(0, RootTableModel::WordColumn);
    QVERIFY2(label->text().startsWith(QStringLiteral("含“%1”的标题（3条）：").arg(word)), qPrintable(label->text()));
    // The tooltip carries the titles in full, one per line and in the list's order.
    QCOMPARE(label->toolTip(), Titles.join(u'\n'));
    QVERIFY(!label->text().contains(QStringLiteral("T恤")));
    QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), label->text());
}

void TestRootsPage::copiesRows()
{
    RootsFixture roots;
    roots.append(Titles);
    KORVELA_WAIT(roots.view()->model()->rowCount() > 3);
    // Emptied first, so text left by an earlier copy cannot satisfy the checks.
    QApplication::clipboard()->clear();

    // Ctrl+C: the selected rows, tab-separated, in the order shown.
    roots.view()->setFocus();
    // Row 1 is selected before row 0 on purpose: the copy has to come out in the table's order,
    // not in the order of selection. The Select flag below adds row 0 and keeps row 1.
    roots.view()->selectRow(1);
    roots.view()->selectionModel()->select(roots.view()->model()->index(0, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keyClick(roots.view(), Qt::Key_C, Qt::ControlModifier);
    const QStringList copied = QApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(copied.size(), 2);
    QCOMPARE(copied.at(0).split(u'\t').value(0), roots.cell(0, 0));
    // A blank cell still gets its tab, so a row splits into as many fields as there are columns.
    // The sales cell is blank here, since no sales were set.
    QCOMPARE(copied.at(1).split(u'\t').size(), int(RootTableModel::ColumnCount));

    // "复制全部": the header row and every row, as text and as an HTML table.
    QTest::mouseClick(roots.page->findChild<QPushButton *>(QStringLiteral("copyAllPushButton")), Qt::LeftButton);
    const QMimeData *data = QApplication::clipboard()->mimeData();
    const QStringList lines = data->text().split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), roots.view()->model()->rowCount() + 1);
    QCOMPARE(lines.at(0), QStringLiteral("词根\t标题数\t销量\t占比\t首现\t提示"));
    QVERIFY(data->hasHtml());
    QVERIFY(data->html().startsWith(QStringLiteral("<html><head><meta charset=\"utf-8\">")));
    QVERIFY(data->html().contains(QStringLiteral("<table><tr><th>词根</th><th>标题数</th><th>销量</th>")));
    // One row tag for the header and one for each root. The count looks for bare tags, so an
    // attribute on them would break it.
    QCOMPARE(data->html().count(QStringLiteral("<tr>")), roots.view()->model()->rowCount() + 1);
}

void TestRootsPage::salesOfEachRootsTitles()
{
    RootsFixture roots;
    roots.append(Titles);
    KORVELA_WAIT(roots.view()->model()->rowCount() > 3);
    QCOMPARE(roots.view()->model()->headerData(RootTableModel::SalesColumn, Qt::Horizontal).toString(),
             QStringLiteral("销量"));
    // No item has sales: the column stays blank and the summary says nothing of them.
    QCOMPARE(roots.cell(0, RootTableModel::SalesColumn), QString());
    QVERIFY(!roots.summary().contains(QStringLiteral("销量")));

    // Keyed by the title case-folded, as the list's lines are compared. The second title's figure
    // is a lower bound ("1000+人付款"): so is every sum it goes into, and the sorting stays numeric.
    roots.page->setTitleSales({{Titles.at(0).toCaseFolded(), SalesSum{100, false}},
                               {Titles.at(1).toCaseFolded(), SalesSum{2000, true}},
                               {Titles.at(2).toCaseFolded(), SalesSum{30000, false}}});
    QVERIFY2(roots.summary().contains(QStringLiteral("，销量合计32100+")), qPrintable(roots.summary()));
    const QHash<QString, QString> expected{
        {QStringLiteral("连衣裙"), QStringLiteral("32100+")}, // in all three
        {QStringLiteral("碎花"), QStringLiteral("30100")},    // the first and the third
        {QStringLiteral("法式"), QStringLiteral("2000+")},    // the second alone
    };
    // Only the expected words are gathered, so other roots do not matter, while a missing one
    // makes the two hashes differ.
    QHash<QString, QString> found;
    for (int row = 0; row < roots.view()->model()->rowCount(); ++row) {
        if (expected.contains(roots.cell(row, RootTableModel::WordColumn))) {
            found.insert(roots.cell(row, RootTableModel::WordColumn), roots.cell(row, RootTableModel::SalesColumn));
        }
    }
    QCOMPARE(found, expected);
    // The default order stays by 标题数; 销量 sorts as numbers.
    QCOMPARE(roots.view()->horizontalHeader()->sortIndicatorSection(), int(RootTableModel::TitlesColumn));
    roots.view()->sortByColumn(RootTableModel::SalesColumn, Qt::DescendingOrder);
    QCOMPARE(roots.cell(0, RootTableModel::SalesColumn), QStringLiteral("32100+"));
    // The sheet's cell a number still.
    QCOMPARE(roots.page->exportRows().constFirst().sales, std::optional<double>(32100));
    const int last = roots.view()->model()->rowCount() - 1;
    // Descending order puts the smallest sums last: a root found in the first title alone, such as
    // 气质, has 100.
    QVERIFY(roots.cell(last, RootTableModel::SalesColumn).toLongLong() <= 100);
}

void TestRootsPage::checksTheSellersTitle()
{
    RootsFixture roots;
    roots.append(Titles);
    KORVELA_WAIT(roots.view()->model()->rowCount() > 3);
    auto *myTitle = roots.page->findChild<QLineEdit *>(QStringLiteral("myTitleLineEdit"));
    auto *check = roots.page->findChild<QLabel *>(QStringLiteral("titleCheckLabel"));
    QCOMPARE(myTitle->accessibleName(), QStringLiteral("我的标题"));

    // Typed as the seller types: the check follows every change.
    myTitle->setText(QStringLiteral("最美雪纺连衣裙"));
    myTitle->setFocus();
    QTest::keyClicks(myTitle, QStringLiteral("ins"));
    QVERIFY2(check->text().startsWith(QStringLiteral("17/60  违禁: 最  含: ")), qPrintable(check->text()));
    QVERIFY(check->text().contains(QStringLiteral("连衣裙")));
    // Takes the text after the 缺 mark, so 收腰 has to be listed as missing and not merely appear
    // somewhere in the line.
    QVERIFY(check->text().section(QStringLiteral("缺: "), 1).contains(QStringLiteral("收腰")));
}

// Qt Test calls this before titleCheckLine() and runs that once per row. A row holds the texts
// entered one after another, then the check line and its colour after the last of them.
void TestRootsPage::titleCheckLine_data()
{
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("red");

    // The marketplace counts a Chinese character 2: 30 of them fill the 60.
    const QString thirty = QString(30, u'枸');
    const QString thirtyOne = QString(31, u'枸');
    const QString forbidden = QStringLiteral("最美连衣裙");
    QTest::newRow("empty") << QStringList{QString()} << QStringLiteral("0/60") << false;
    QTest::newRow("letters and digits count 1")
        << QStringList{QStringLiteral("ins 2024")} << QStringLiteral("8/60") << false;
    // The limit itself is still allowed: 30 characters make exactly 60, and one more makes 62 and
    // turns the line red.
    QTest::newRow("thirty Chinese characters") << QStringList{thirty} << QStringLiteral("60/60") << false;
    QTest::newRow("thirty-one Chinese characters") << QStringList{thirtyOne} << QStringLiteral("62/60 超长") << true;
    QTest::newRow("forbidden word") << QStringList{forbidden} << QStringLiteral("10/60  违禁: 最") << true;
    // The rows with two edits begin in the red state and must leave it, so neither the warning nor
    // its colour may outlast the text that caused it.
    QTest::newRow("cleared after too long") << QStringList{thirtyOne, QString()} << QStringLiteral("0/60") << false;
    QTest::newRow("cleared after a forbidden word")
        << QStringList{forbidden, QString()} << QStringLiteral("0/60") << false;
    QTest::newRow("shortened after too long") << QStringList{thirtyOne, thirty} << QStringLiteral("60/60") << false;
}

void TestRootsPage::titleCheckLine()
{
    QFETCH(QStringList, edits);
    QFETCH(QString, result);
    QFETCH(bool, red);
    // No titles are appended, so the expected lines have no 含 or 缺 part and can be compared whole.
    RootsFixture roots;
    auto *myTitle = roots.page->findChild<QLineEdit *>(QStringLiteral("myTitleLineEdit"));
    auto *check = roots.page->findChild<QLabel *>(QStringLiteral("titleCheckLabel"));
    QVERIFY(QTest::qWaitForWindowExposed(&roots.host));
    myTitle->setFocus();

    for (const QString &edit : edits) {
        // Select all and Backspace empty the field first, because a commit would otherwise add to
        // the text before it. For an empty edit this is the whole change, as the commit then
        // inserts nothing.
        QTest::keyClick(myTitle, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(myTitle, Qt::Key_Backspace);
        // Chinese comes through the input method, in one commit per word.
        QInputMethodEvent typed;
        typed.setCommitString(edit);
        QApplication::sendEvent(myTitle, &typed);
    }

    // Makes sure the typing arrived before the check is judged, so a failure in the input is not
    // taken for a wrong result.
    QCOMPARE(myTitle->text(), edits.constLast());
    QCOMPARE(check->text(), result);
    QCOMPARE(drawnRed(check), red);
    // A screen reader hears the result, not only the line's name.
    QCOMPARE(check->accessibleName(), QStringLiteral("标题检查：") + result);
}

void TestRootsPage::sellersOwnWords()
{
    QTemporaryDir home;
    // The two folders in this path do not exist yet in the new temporary directory, so saving has
    // to create them.
    const QString file = home.filePath(QStringLiteral("Korvela/words/mywords.txt"));
    RootsFixture roots;
    roots.page->setSellerWordsFile(file);
    roots.append(Titles);
    KORVELA_WAIT(roots.rowOf(QStringLiteral("气质")) >= 0);
    // The dictionary alone does not yield this word, although the second title contains it. That
    // makes its later row the work of the seller's entry.
    QCOMPARE(roots.rowOf(QStringLiteral("法式收腰")), -1);

    // A word of the seller's is split whole across the dictionary's words, which keep their rows.
    roots.typeSellerWord(QStringLiteral("法式收腰"));
    roots.click("addSellerWordPushButton");
    KORVELA_WAIT(roots.rowOf(QStringLiteral("法式收腰")) >= 0);
    QVERIFY(roots.rowOf(QStringLiteral("收腰")) >= 0);
    // The exported row carries a mark that tells the seller's own word from one of the
    // dictionary's.
    const QVector<ExportRoot> rows = roots.page->exportRows();
    QVERIFY(std::any_of(rows.cbegin(), rows.cend(),
                        [](const ExportRoot &row) { return row.word == QStringLiteral("法式收腰") && row.sellers; }));
    // A word typed, or the selected row, marked as no root leaves the table.
    roots.typeSellerWord(QStringLiteral("气质"));
    roots.click("notRootPushButton");
    KORVELA_WAIT(roots.rowOf(QStringLiteral("气质")) < 0);
    const int selected = roots.rowOf(QStringLiteral("碎花"));
    QVERIFY(selected >= 0);
    // No word is typed this time, so the button takes the current row. The row number was looked
    // up just above, after the last rebuild, because removing a root shifts the rows.
    roots.view()->setCurrentIndex(roots.view()->model()->index(selected, 0));
    roots.click("notRootPushButton");
    KORVELA_WAIT(roots.rowOf(QStringLiteral("碎花")) < 0);
    // The words are kept in the order they were marked.
    QCOMPARE(roots.page->sellerWords().notRoots, (QStringList{QStringLiteral("气质"), QStringLiteral("碎花")}));

    // Kept only when asked, in a folder for the seller's eyes only.
    QVERIFY(!QFileInfo::exists(file));
    roots.click("saveSellerWordsPushButton");
    QVERIFY(QFileInfo::exists(file));
    // The mask covers read, write and execute for the group and for others; all six bits must be
    // off. The next line asks the same of the folder.
    QCOMPARE(QFileInfo(file).permissions() & 0x0077, QFileDevice::Permissions{});
    QCOMPARE(QFileInfo(QFileInfo(file).absolutePath()).permissions() & 0x0077, QFileDevice::Permissions{});
    {
        // A second page stands for a later session: it shares only the file with the first, so its
        // words can have come from nowhere else.
        RootsFixture again;
        again.page->setSellerWordsFile(file);
        again.append(Titles);
        KORVELA_WAIT(again.rowOf(QStringLiteral("法式收腰")) >= 0);
        QCOMPARE(again.rowOf(QStringLiteral("气质")), -1);
    }

    roots.click("clearSellerWordsPushButton");
    QVERIFY(!QFileInfo::exists(file));
    // Both halves are waited for together because the rebuild comes later than the click: the
    // dictionary's word returns and the seller's word goes.
    KORVELA_WAIT(roots.rowOf(QStringLiteral("气质")) >= 0 && roots.rowOf(QStringLiteral("法式收腰")) < 0);
    QVERIFY(roots.page->sellerWords().isEmpty());
}

void TestRootsPage::missingDictionary()
{
    RootsFixture roots(QStringLiteral("/nonexistent/dictionary"));
    roots.append(Titles);
    // The message takes the place of the whole summary, counts included.
    KORVELA_WAIT_COMPARE(roots.summary(), QStringLiteral("未找到中文词典：请安装 python3-jieba"));
    // Gives a table that must not appear the time to do so. The titles themselves stay in the
    // list.
    QTest::qWait(RootsPage::UpdateMs * 2);
    QCOMPARE(roots.view()->model()->rowCount(), 0);
    QCOMPARE(roots.memo->lineCount(), 3);
}

void TestRootsPage::fiveThousandTitles()
{
    RootsFixture roots;
    roots.append(gojiTitles(0, 5000));
    KORVELA_WAIT(roots.summary().startsWith(QStringLiteral("共5000条标题")));
    // The words common to all the generated titles reach the full count, so the strongest root
    // stands in 5000 of 5000.
    QCOMPARE(roots.cell(0, RootTableModel::TitlesColumn), QStringLiteral("5000"));
}

void TestRootsPage::closingMidBuildDoesNotWaitForIt()
{
    // Hides the list of the same name at the top of the file within this test.
    constexpr int Titles = 20000;
    RootsFixture roots;
    // Waits for the empty table first, so that loading the dictionary is not part of the time
    // measured below.
    KORVELA_WAIT(roots.summary().startsWith(QStringLiteral("共0条标题")));

    // A whole build, timed on this machine as loaded as it is now: from the list's change to its table.
    QElapsedTimer timer;
    timer.start();
    roots.append(gojiTitles(0, Titles));
    KORVELA_WAIT(roots.page->table().titleCount == Titles);
    const qint64 wholeMs = timer.elapsed();

    // Twice the titles: once the update is due, their build runs, far from its end when the page goes.
    roots.append(gojiTitles(Titles, Titles));
    // Long enough for the update to fall due and its build to start; deleting sooner would time a
    // page that is still idle.
    QTest::qWait(RootsPage::UpdateMs * 2);
    timer.restart();
    // The pointer is dead from here on, so nothing below may use the fixture's helpers that go
    // through it.
    delete roots.page;
    const qint64 closeMs = timer.elapsed();
    // The limit is relative to keep slow machines from failing: if the whole build took 1000 ms,
    // closing must take under 500, while waiting out a build of 40000 titles would take far
    // longer.
    QVERIFY2(
        closeMs < wholeMs / 2,
        qPrintable(
            QStringLiteral("closing took %1 ms; a whole build of half the titles %2 ms").arg(closeMs).arg(wholeMs)));
}

void TestRootsPage::searchPageOfToday()
{
    serveSearchSite(server(), nullptr, WallFixture::None, sampleCards());
    auto *pages = widgetNamed<QTabWidget>(window().form, "PageControl1");
    auto *page = widgetNamed<RootsPage>(window().form, "rootsPage");
    QCOMPARE(pages->indexOf(page), 2);
    QCOMPARE(pages->tabText(2), QStringLiteral("标题词根"));
    window().search(QStringLiteral("枸杞子"));
    KORVELA_WAIT_COMPARE(window().activity(), finishedText());
    // Read after the search has finished, when the list has its final length; the page may still
    // be behind it, hence the wait on the next line.
    const int titles = window().memo->lineCount();
    KORVELA_WAIT(page->table().titleCount == titles);
    QVERIFY(!page->table().roots.isEmpty());
    // A tab's page is visible only while it is the current one. The size check below then shows
    // that opening it does not stretch the window.
    pages->setCurrentWidget(page);
    QVERIFY(page->isVisible());
    QCOMPARE(window().form->size(), QSize(595, 566));
}

KORVELA_TEST_MAIN(TestRootsPage)
#include "tst_rootspage.moc"
