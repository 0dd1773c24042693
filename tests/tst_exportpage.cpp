// "导出…" as the seller meets it on the page "标题词根": after a real three-page search on loopback,
// the dialog offers the Documents folder, both types and names that follow the type; the file holds
// the tables as they were at the click, reads back in a spreadsheet, and a failure names the path.
#include "csvfile.h"
#include "exportdialog.h"
#include "exportsheets.h"
#include "itemspage.h"
#include "itemtablemodel.h"
#include "rootspage.h"
#include "roottablemodel.h"
#include "testsupport.h"
#include "titlerules.h"
#include "todaypages.h"
#include "xlsxreadback.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QMessageBox>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

namespace {
// Both the served cards and the expected figures follow from these two numbers. 3 pages of 5 cards
// give 15 items, so the items sheet must span A1:K16 with its header, and the items CSV must split
// into 17 pieces: the header, 15 rows and the empty rest after the last line end.
constexpr int Pages = 3;
constexpr int CardsPerPage = 5;
// The id= of the first card's address, less one.
constexpr int FirstId = 600000;

// A file that cannot be opened gives an empty array, just as an empty file does. A missing export
// therefore shows up in the caller's comparison of content, not here.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The type chosen as the user does it, through the dialog's own list of types.
void chooseType(QFileDialog *dialog, const QString &filter)
{
    // Qt's own widget dialog gives its type list this object name, so the helper depends on that
    // dialog being in use. A failed QVERIFY returns from this helper only: the test is marked as
    // failed, but the caller runs on.
    auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    QVERIFY(types);
    const int index = types->findText(filter);
    QVERIFY(index >= 0);
    types->setCurrentIndex(index);
    // Setting the index in code changes the list but does not emit activated or textActivated,
    // which Qt keeps for a choice made by the user. A dialog listening to those would miss the
    // change, so both are emitted by hand, after the index is already the new one.
    emit types->activated(index);
    emit types->textActivated(filter);
}

// The name typed into the dialog's field, as a user does: selectFile leaves a focused field alone.
void typeName(QFileDialog *dialog, const QString &path)
{
    // Callers pass a full path, so the file goes to their temporary folder whatever folder the
    // dialog has open.
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(field);
    field->setText(path);
}

// The dialog's Save, as its button gives it.
void save(QFileDialog *dialog)
{
    // QFileDialog declares accept as protected, while in QDialog it is a public virtual slot.
    // Calling through the base class compiles and still runs the override of the dialog's real
    // class, which is where the file name is taken up.
    static_cast<QDialog *>(dialog)->accept();
}

QString offeredName(const QFileDialog *dialog)
{
    // value(0) gives an empty string when nothing is selected, where at(0) would assert. The
    // folder is cut off, so callers compare the name alone.
    return QFileInfo(dialog->selectedFiles().value(0)).fileName();
}
} // namespace

// Stands in for the desktop's file manager. QDesktopServices calls a handler by the name of its
// slot and passes one QUrl, so this has to be a QObject whose slot keeps the name and signature
// that setUrlHandler is given.
class FolderCatcher : public QObject
{
    Q_OBJECT

public:
    // A list rather than the last address, so that a second opening would also fail the
    // comparison.
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls.append(url); }
};

// Drives the real window from SearchTestCase. A table is filled by a typed line or by a search on
// the loopback server, clickExport opens the dialog, and the helpers above choose a type, type a
// path and save. The result is then read back from disk. Qt Test runs initTestCase first and the
// other private slots in the order declared.
class TestExportPage : public SearchTestCase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void buttonFollowsTheTable();
    void dialogOffersDocumentsAndBothTypes();
    void workbookOfAThreePageSearch();
    void csvOfThePage();
    void csvOfTheItemsPage();
    void adsInBothTypes();
    void copyTakenAtTheClick();
    void failureNamesThePath();
    void savedFileIsShownAndItsFolderKept();

private:
    RootsPage *rootsPage() { return widgetNamed<RootsPage>(window().form, "rootsPage"); }
    QPushButton *exportButton() { return widgetNamed<QPushButton>(rootsPage(), "exportPushButton"); }
    ItemsPage *itemsPage() { return widgetNamed<ItemsPage>(window().form, "itemsPage"); }
    // The model the view shows, not the page's own table, so row 0 is the row the user sees first.
    // The exports are compared with this order.
    const QAbstractItemModel *rootsView() { return widgetNamed<QTableView>(rootsPage(), "rootsTableView")->model(); }
    void searchThreePages();
    // Without an argument the roots page is meant. The result may be null, so each caller checks
    // it before use.
    ExportDialog *clickExport(QWidget *page = nullptr);

    // Removed when the test object goes, so the folder that HOME points to outlives every test.
    QTemporaryDir m_home;
};

void TestExportPage::initTestCase()
{
    // A home of the test's own, with a Documents folder for the dialog to open in.
    QVERIFY(m_home.isValid());
    // HOME has to point here before a dialog asks for the Documents folder. XDG_CONFIG_HOME is
    // unset because a user-dirs file found through it could name another Documents folder, and the
    // test would then depend on the machine it runs on.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qunsetenv("XDG_CONFIG_HOME");
    QVERIFY(QDir(m_home.path()).mkpath(QStringLiteral("Documents")));
}

// Brings the window to the state the larger tests start from: three pages read, 15 titles in the
// roots table, 15 rows in the items table and the sales filled in. A wait that fails returns from
// here only, so the caller's own checks still run.
void TestExportPage::searchThreePages()
{
    const QList<ResultCard> cards = plainCards(Pages * CardsPerPage);
    const auto pageOf = [](const LoopbackServer::Request &request) {
        // An address without page= gives an empty text, which toInt turns into 0. The handler
        // below raises that to page 1.
        return QUrlQuery(QUrl(QString::fromLatin1(request.target))).queryItemValue(QStringLiteral("page")).toInt();
    };
    const QByteArray shell = shellPage(100);
    // The search address answers with the same shell whatever page is asked for. The cards come
    // from /api/results alone, and only there does the page number count.
    server().setHandler("/search", [shell](const LoopbackServer::Request &) { return LoopbackServer::Page{shell}; });
    server().setHandler("/api/results", [cards, pageOf](const LoopbackServer::Request &request) {
        const int page = qMax(1, pageOf(request));
        // Page 2 starts at card index 5, so it is given cards 5 to 9, and its first address
        // carries id 600006. Numbering runs on across pages, which lets the workbook test work out
        // each id from its row.
        const int first = (page - 1) * CardsPerPage;
        return LoopbackServer::Page{cardsJson(cards.mid(first, CardsPerPage), FirstId + first), "application/json"};
    });
    server().setPage("/drawn", LoopbackServer::Page{"", "image/gif", 204});
    // The number of pages is set before the search starts, so that this search already asks for
    // three.
    widgetNamed<QSpinBox>(window().form, "pagesSpinBox")->setValue(Pages);
    window().search(QStringLiteral("枸杞子"));
    // The finish text, the roots, the items and the sales are each waited for. The text in the
    // status bar is not taken as proof that both tables are filled.
    KORVELA_WAIT_COMPARE(window().activity(), finishedText() + QStringLiteral("（共3页）"));
    KORVELA_WAIT(rootsPage()->table().titleCount == Pages * CardsPerPage);
    KORVELA_WAIT(itemsPage()->model().rowCount() == Pages * CardsPerPage);
    // The roots' sales follow the items.
    KORVELA_WAIT(rootsView()->index(0, RootTableModel::SalesColumn).data().isValid());
}

ExportDialog *TestExportPage::clickExport(QWidget *page)
{
    page = page ? page : rootsPage();
    // The page has to be on top before the click, since a button on a hidden tab gets no mouse
    // events.
    widgetNamed<QTabWidget>(window().form, "PageControl1")->setCurrentWidget(page);
    QPushButton *button =
        page == rootsPage() ? exportButton() : widgetNamed<QPushButton>(page, "itemsExportPushButton");
    // A click on a disabled button does nothing, and the caller would only see a null dialog. The
    // warning tells that case apart from a dialog that failed to open.
    if (!button->isEnabled()) {
        qWarning("导出… is disabled");
        return nullptr;
    }
    QTest::mouseClick(button, Qt::LeftButton);
    // The click returns while the dialog is still open, so the test can go on to work it. It is
    // looked up by object name anywhere below the form, so a closed dialog that still exists could
    // be found instead of a new one. Tests that export twice wait for the first to go.
    auto *dialog = window().form->findChild<ExportDialog *>(QStringLiteral("exportFileDialog"));
    if (dialog && !dialog->isVisible()) {
        qWarning("the export dialog is not shown");
        return nullptr;
    }
    return dialog;
}

void TestExportPage::buttonFollowsTheTable()
{
    QPushButton *button = exportButton();
    QCOMPARE(button->accessibleName(), QStringLiteral("导出…"));
    // Beside "复制全部".
    auto *copyAll = widgetNamed<QPushButton>(rootsPage(), "copyAllPushButton");
    // Geometry is relative to the parent, so the two heights can be compared only once the parents
    // are known to be the same.
    QCOMPARE(button->parentWidget(), copyAll->parentWidget());
    widgetNamed<QTabWidget>(window().form, "PageControl1")->setCurrentWidget(rootsPage());
    // The centres may differ by up to 3 pixels, which leaves room for buttons of slightly
    // different height in one row.
    QVERIFY(qAbs(button->geometry().center().y() - copyAll->geometry().center().y()) < 4);
    QVERIFY(!button->isEnabled());

    window().memo->appendLine(QStringLiteral("宁夏中宁枸杞子 特级 头茬 500g"));
    KORVELA_WAIT(button->isEnabled());
    // A typed line is no item: the item page has nothing to export.
    auto *itemsButton = widgetNamed<QPushButton>(itemsPage(), "itemsExportPushButton");
    QCOMPARE(itemsButton->accessibleName(), QStringLiteral("导出宝贝明细"));
    QVERIFY(!itemsButton->isEnabled());
    // The button must follow the table both ways: an emptied list disables it again.
    window().memo->clear();
    KORVELA_WAIT(!button->isEnabled());
}

void TestExportPage::dialogOffersDocumentsAndBothTypes()
{
    window().memo->appendLine(QStringLiteral("宁夏中宁枸杞子 特级 头茬 500g"));
    // The roots are not expected to be ready as soon as the line is added, so the test waits for
    // the button before it clicks.
    KORVELA_WAIT(exportButton()->isEnabled());
    ExportDialog *dialog = clickExport();
    QVERIFY(dialog);
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(dialog->directory().absolutePath(), QDir(m_home.path()).absoluteFilePath(QStringLiteral("Documents")));
    QCOMPARE(dialog->nameFilters(),
             (QStringList{QStringLiteral("Excel 工作簿 (*.xlsx)"), QStringLiteral("CSV UTF-8 (*.csv)")}));
    QCOMPARE(dialog->defaultSuffix(), QStringLiteral("xlsx"));
    // No search yet: the lines are the seller's own, named after the program and the hour.
    QVERIFY2(offeredName(dialog).startsWith(QStringLiteral("Korvela-")) &&
                 offeredName(dialog).endsWith(QStringLiteral(".xlsx")),
             qPrintable(offeredName(dialog)));

    // A type change must move suffix and name together. The CSV name also gains the table's name,
    // since a CSV file holds one table while the workbook holds several sheets: "Korvela-" and the
    // time becomes "Korvela-标题词根-" and the time.
    chooseType(dialog, ExportDialog::CsvFilter);
    QCOMPARE(dialog->defaultSuffix(), QStringLiteral("csv"));
    QVERIFY2(offeredName(dialog).startsWith(QStringLiteral("Korvela-标题词根-")) &&
                 offeredName(dialog).endsWith(QStringLiteral(".csv")),
             qPrintable(offeredName(dialog)));
    chooseType(dialog, ExportDialog::XlsxFilter);
    QCOMPARE(dialog->defaultSuffix(), QStringLiteral("xlsx"));
    QVERIFY(offeredName(dialog).endsWith(QStringLiteral(".xlsx")));
    // Closes the dialog without writing a file.
    dialog->reject();
}

void TestExportPage::workbookOfAThreePageSearch()
{
    // Taken before the search, as the lower bound for the start time read back from the sheet
    // "查询".
    const QDateTime before = QDateTime::currentDateTime();
    searchThreePages();
    ExportDialog *dialog = clickExport();
    QVERIFY(dialog);
    const QString offered = offeredName(dialog);
    // The 2 is the first digit of the year in the time stamp. It shows that the workbook's name
    // goes straight from the search words to the time, with no table name between.
    QVERIFY2(offered.startsWith(QStringLiteral("枸杞子-2")) && offered.endsWith(QStringLiteral(".xlsx")),
             qPrintable(offered));

    QTemporaryDir dir;
    QSignalSpy saved(dialog, &ExportDialog::saved);
    // No suffix typed: the type's own is added.
    typeName(dialog, dir.filePath(QStringLiteral("枸杞子")));
    save(dialog);
    // Checked straight after the save with no wait: the file must be written and the signal sent
    // before accept returns.
    QCOMPARE(saved.size(), 1);
    const QString path = dir.filePath(QStringLiteral("枸杞子.xlsx"));
    QCOMPARE(saved.at(0).at(0).toString(), path);

    const QJsonArray sheets = readXlsxBack(path);
    QCOMPARE(sheets.size(), 3);
    QStringList names;
    for (const QJsonValue &sheet : sheets) {
        names.append(sheet[QLatin1String("name")].toString());
        // Frozen at A2 means that row 1, the header, stays in view while the rest scrolls.
        QCOMPARE(sheet[QLatin1String("frozen")].toString(), QStringLiteral("A2"));
        QVERIFY(!sheet[QLatin1String("filter")].toString().isEmpty());
    }
    QCOMPARE(names, (QStringList{QStringLiteral("宝贝明细"), QStringLiteral("标题词根"), QStringLiteral("查询")}));

    // Each item of the three pages, its price and sales numbers, its id text, its address a link.
    const QJsonObject items = sheetNamed(sheets, QStringLiteral("宝贝明细"));
    // The rows read back include the header, hence 15 + 1 = 16.
    QCOMPARE(items[QLatin1String("rows")].toArray().size(), Pages * CardsPerPage + 1);
    QCOMPARE(items[QLatin1String("filter")].toString(), QStringLiteral("A1:K%1").arg(Pages * CardsPerPage + 1));
    const QList<ResultCard> cards = plainCards(Pages * CardsPerPage);
    // Row 0 is the header, so r also counts the items from 1. For r = 7 the page is 6 / 5 + 1 = 2,
    // the place on it 6 % 5 + 1 = 2 and the id 600007.
    for (int r = 1; r <= Pages * CardsPerPage; ++r) {
        const QString id = QString::number(FirstId + r);
        QCOMPARE(cellAt(items, r, 0)[QLatin1String("value")].toInt(), (r - 1) / CardsPerPage + 1);
        QCOMPARE(cellAt(items, r, 1)[QLatin1String("value")].toInt(), (r - 1) % CardsPerPage + 1);
        QCOMPARE(cellAt(items, r, 2)[QLatin1String("value")].toString(), cards.at(r - 1).title);
        QCOMPARE(cellAt(items, r, 8)[QLatin1String("value")].toString(), id);
        // The id has to be text: a spreadsheet keeps only 15 digits of a number and may show a
        // long one in exponent form.
        QCOMPARE(cellAt(items, r, 8)[QLatin1String("type")].toString(), QStringLiteral("str"));
        QVERIFY2(cellAt(items, r, 9)[QLatin1String("link")].toString().endsWith(QStringLiteral("?id=") + id),
                 qPrintable(cellAt(items, r, 9)[QLatin1String("link")].toString()));
    }
    // The cell keeps the number 39.9, and the format 0.00 makes it show as 39.90. The sales
    // likewise stand as the number 3000, to sort and add up, with the page's own wording kept in
    // the next column.
    QCOMPARE(cellAt(items, 1, 3)[QLatin1String("value")].toDouble(), 39.9);
    QCOMPARE(cellAt(items, 1, 3)[QLatin1String("format")].toString(), QStringLiteral("0.00"));
    QCOMPARE(cellAt(items, 1, 4)[QLatin1String("value")].toInt(), 3000);
    QCOMPARE(cellAt(items, 1, 4)[QLatin1String("type")].toString(), QStringLiteral("int"));
    QCOMPARE(cellAt(items, 1, 5)[QLatin1String("value")].toString(), QStringLiteral("3000+人付款"));

    // The roots as the view shows them, in its order; 占比 a fraction shown as a percentage.
    const QJsonObject roots = sheetNamed(sheets, QStringLiteral("标题词根"));
    const QAbstractItemModel *view = rootsPage()->findChild<QTableView *>(QStringLiteral("rootsTableView"))->model();
    QCOMPARE(roots[QLatin1String("rows")].toArray().size(), view->rowCount() + 1);
    QCOMPARE(roots[QLatin1String("filter")].toString(), QStringLiteral("A1:G%1").arg(view->rowCount() + 1));
    for (int r = 0; r < view->rowCount(); ++r) {
        QCOMPARE(cellAt(roots, r + 1, 0)[QLatin1String("value")].toString(), view->index(r, 0).data().toString());
        QCOMPARE(cellAt(roots, r + 1, 1)[QLatin1String("value")].toInt(),
                 view->index(r, RootTableModel::TitlesColumn).data().toInt());
        // The figure, without the "+" the view adds to a lower bound.
        QCOMPARE(cellAt(roots, r + 1, 2)[QLatin1String("value")].toInt(),
                 view->index(r, RootTableModel::SalesColumn).data(RootTableModel::SortRole).toInt());
        const QJsonObject share = cellAt(roots, r + 1, 3);
        QCOMPARE(share[QLatin1String("format")].toString(), QStringLiteral("0%"));
        // The cell holds a fraction and the view a whole percentage. Rounding is needed because
        // 0.29 * 100 comes out just below 29 in floating point and would be cut to 28.
        QCOMPARE(QStringLiteral("%1%").arg(qRound(share[QLatin1String("value")].toDouble() * 100)),
                 view->index(r, RootTableModel::ShareColumn).data().toString());
    }

    const QJsonObject query = sheetNamed(sheets, QStringLiteral("查询"));
    QCOMPARE(cellAt(query, 1, 0)[QLatin1String("value")].toString(), QStringLiteral("枸杞子"));
    QCOMPARE(cellAt(query, 1, 1)[QLatin1String("value")].toInt(), Pages);
    QCOMPARE(cellAt(query, 1, 2)[QLatin1String("value")].toInt(), Pages);
    const QDateTime started = QDateTime::fromString(cellAt(query, 1, 3)[QLatin1String("value")].toString(),
                                                    QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The sheet keeps whole seconds. A search begun at 10:00:00.7 reads back as 10:00:00, earlier
    // than the moment noted before it, so one second is allowed.
    QVERIFY(started.isValid() && started >= before.addSecs(-1) && started <= QDateTime::currentDateTime());
    // The name carries the minute the search started, not that of the click or the save: a start
    // at 09:05:41 gives 0905 even if the export comes later.
    QCOMPARE(offered, QStringLiteral("枸杞子-%1.xlsx").arg(started.toString(QStringLiteral("yyyyMMdd-HHmm"))));
    QCOMPARE(cellAt(query, 1, 4)[QLatin1String("value")].toString(),
             widgetNamed<QLineEdit>(window().form, "Edit_SoftVer")->text());
}

void TestExportPage::csvOfThePage()
{
    searchThreePages();
    ExportDialog *dialog = clickExport();
    QVERIFY(dialog);
    chooseType(dialog, ExportDialog::CsvFilter);
    QTemporaryDir dir;
    typeName(dialog, dir.filePath(QStringLiteral("roots")));
    save(dialog);
    const QByteArray bytes = fileBytes(dir.filePath(QStringLiteral("roots.csv")));
    // The UTF-8 byte order mark, by which Excel knows the encoding. Without it Chinese text may be
    // read in the local code page.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.first(), QStringLiteral("词根,标题数,销量,占比,首现,提示,自定义"));
    // The sort role gives the bare number, so the file must not carry the "+" that the view shows
    // after a lower bound.
    QCOMPARE(lines.at(1).section(u',', 2, 2),
             rootsView()->index(0, RootTableModel::SalesColumn).data(RootTableModel::SortRole).toString());
    const QAbstractItemModel *view = rootsPage()->findChild<QTableView *>(QStringLiteral("rootsTableView"))->model();
    // Each row and the empty rest after the last CRLF.
    QCOMPARE(lines.size(), view->rowCount() + 2);
    QVERIFY(lines.last().isEmpty());
    // Splitting at commas works only while the fields before the one wanted contain none, as a
    // quoted field with a comma would shift the count.
    QCOMPARE(lines.at(1).section(u',', 0, 1),
             view->index(0, 0).data().toString() + u',' + view->index(0, 1).data().toString());
}

void TestExportPage::csvOfTheItemsPage()
{
    searchThreePages();
    ExportDialog *dialog = clickExport(itemsPage());
    QVERIFY(dialog);
    chooseType(dialog, ExportDialog::CsvFilter);
    // The table's name stands between the search words and the time, so this CSV and that of the
    // roots do not get the same name.
    QVERIFY2(offeredName(dialog).startsWith(QStringLiteral("枸杞子-宝贝明细-")), qPrintable(offeredName(dialog)));
    QTemporaryDir dir;
    typeName(dialog, dir.filePath(QStringLiteral("items")));
    save(dialog);
    const QStringList lines =
        QString::fromUtf8(fileBytes(dir.filePath(QStringLiteral("items.csv"))).mid(3)).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.first(), QStringLiteral("页,位,标题,价格,销量,销量原文,地区,店铺,宝贝ID,链接,广告"));
    QCOMPARE(lines.size(), Pages * CardsPerPage + 2);
    // A CSV cell has no number format, so the price is written out with both decimals, 39.90,
    // where the workbook stores 39.9.
    QCOMPARE(lines.at(1).section(u',', 0, 5),
             QStringLiteral("1,1,%1,39.90,3000,3000+人付款").arg(plainCards(1).first().title));
    QCOMPARE(lines.at(1).section(u',', 8, 8), QString::number(FirstId + 1));
}

void TestExportPage::adsInBothTypes()
{
    serveSearchSite(server(), nullptr, WallFixture::None, cardsWithAds());
    window().search(QStringLiteral("枸杞子"));
    // The finish text without a page count, as this search reads a single page.
    KORVELA_WAIT_COMPARE(window().activity(), finishedText());
    KORVELA_WAIT(itemsPage()->model().rowCount() == 6);
    QTemporaryDir dir;

    ExportDialog *dialog = clickExport(itemsPage());
    QVERIFY(dialog);
    typeName(dialog, dir.filePath(QStringLiteral("items.xlsx")));
    save(dialog);
    const QJsonObject items =
        sheetNamed(readXlsxBack(dir.filePath(QStringLiteral("items.xlsx"))), QStringLiteral("宝贝明细"));
    // Six items and the header make seven rows; K is the eleventh column, the ad mark.
    QCOMPARE(items[QLatin1String("filter")].toString(), QStringLiteral("A1:K7"));
    QCOMPARE(cellAt(items, 0, 10)[QLatin1String("value")].toString(), QStringLiteral("广告"));
    // The ad's item, linked to its own page; the others unmarked.
    QCOMPARE(cellAt(items, 1, 8)[QLatin1String("value")].toString(), QStringLiteral("910001"));
    QCOMPARE(cellAt(items, 1, 9)[QLatin1String("link")].toString(),
             QStringLiteral("https://item.taobao.com/item.htm?id=910001"));
    QCOMPARE(cellAt(items, 1, 10)[QLatin1String("value")].toString(), QStringLiteral("广告"));
    for (int r = 2; r <= 6; ++r) {
        // The reader's type for a cell without a value: an unmarked item leaves the cell empty
        // instead of holding an empty text.
        QCOMPARE(cellAt(items, r, 10)[QLatin1String("type")].toString(), QStringLiteral("NoneType"));
    }

    // The dialog goes once closed.
    KORVELA_WAIT(!window().form->findChild<ExportDialog *>(QStringLiteral("exportFileDialog")));
    // By now the first dialog is gone, so the lookup by name can find only the new one.
    dialog = clickExport(itemsPage());
    QVERIFY(dialog);
    chooseType(dialog, ExportDialog::CsvFilter);
    typeName(dialog, dir.filePath(QStringLiteral("items.csv")));
    save(dialog);
    const QStringList lines =
        QString::fromUtf8(fileBytes(dir.filePath(QStringLiteral("items.csv"))).mid(3)).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.first(), QStringLiteral("页,位,标题,价格,销量,销量原文,地区,店铺,宝贝ID,链接,广告"));
    // The whole line, to pin the order of the columns and the forms of the values. 万 is ten
    // thousand, so "月销1万+" gives 10000 beside its original wording.
    QCOMPARE(lines.at(1),
             QStringLiteral("1,1,枸杞原浆 宁夏中宁鲜枸杞汁 30ml*10袋 礼盒装,59.00,10000,月销1万+,宁夏 中卫,杞乡人家,"
                            "910001,https://item.taobao.com/item.htm?id=910001,广告"));
    // The empty last column still gets its separator, so each row keeps eleven fields.
    QVERIFY(lines.at(2).endsWith(u','));
}

void TestExportPage::copyTakenAtTheClick()
{
    searchThreePages();
    const int rowsAtClick = int(rootsPage()->exportRows().size());
    ExportDialog *dialog = clickExport();
    QVERIFY(dialog);
    // The table changes while the dialog is open: the file keeps what was there at the click.
    QSignalSpy shown(rootsPage(), &RootsPage::tableShown);
    window().memo->appendLine(QStringLiteral("全新品类 手工红茶 茶叶礼盒装 春茶"));
    KORVELA_WAIT(!shown.isEmpty());
    // Makes sure that the new line did add roots. Without this the test would pass even if the
    // file were written from the live table.
    QVERIFY(rootsPage()->exportRows().size() > rowsAtClick);
    chooseType(dialog, ExportDialog::CsvFilter);
    QTemporaryDir dir;
    typeName(dialog, dir.filePath(QStringLiteral("roots.csv")));
    save(dialog);
    const QByteArray bytes = fileBytes(dir.filePath(QStringLiteral("roots.csv")));
    // The header and each row end in CRLF, so the count is one more than the rows at the click.
    QCOMPARE(bytes.count("\r\n"), rowsAtClick + 1);
    // The word occurs only in the line added after the click.
    QVERIFY(!QString::fromUtf8(bytes).contains(QStringLiteral("红茶")));
}

void TestExportPage::failureNamesThePath()
{
    window().memo->appendLine(QStringLiteral("宁夏中宁枸杞子 特级 头茬 500g"));
    KORVELA_WAIT(exportButton()->isEnabled());
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain"));
    QFile file(plain);
    // Four known bytes, so the test can tell later whether the failed export touched the file.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("kept") == 4);
    file.close();
    ExportDialog *dialog = clickExport();
    QVERIFY(dialog);
    // A regular file where the folder should be: root cannot write there either.
    const QString target = plain + QStringLiteral("/roots.xlsx");
    QSignalSpy saved(dialog, &ExportDialog::saved);
    typeName(dialog, target);
    save(dialog);
    // A failed save must not announce itself as saved.
    QCOMPARE(saved.size(), 0);
    QMessageBox *box = nullptr;
    // The box is looked up anew on each try, as it need not exist when accept returns. The
    // assignment inside the condition keeps the pointer for the checks below.
    KORVELA_WAIT((box = window().form->findChild<QMessageBox *>(QStringLiteral("exportFailureMessageBox"))) &&
                 box->isVisible());
    // The message shows the path in the platform's own form, so the separators are converted
    // before comparing.
    QVERIFY2(box->text().contains(QDir::toNativeSeparators(target)), qPrintable(box->text()));
    QCOMPARE(fileBytes(plain), QByteArray("kept"));
    box->accept();
}

void TestExportPage::savedFileIsShownAndItsFolderKept()
{
    window().memo->appendLine(QStringLiteral("宁夏中宁枸杞子 特级 头茬 500g"));
    KORVELA_WAIT(exportButton()->isEnabled());
    auto *openFolder = widgetNamed<QPushButton>(window().form, "openFolderPushButton");
    // With nothing exported yet there is no folder to open, so the button stays hidden.
    QVERIFY(!openFolder->isVisible());
    ExportDialog *dialog = clickExport();
    QVERIFY(dialog);
    QTemporaryDir dir;
    typeName(dialog, dir.filePath(QStringLiteral("词根.xlsx")));
    save(dialog);

    // The seller is told where the file went, and may open its folder.
    const QString path = dir.filePath(QStringLiteral("词根.xlsx"));
    QVERIFY(QFile::exists(path));
    QCOMPARE(window().activity(), QStringLiteral("已导出：") + path);
    QVERIFY(openFolder->isVisible());
    FolderCatcher catcher;
    // The handler takes over all file addresses of the process, so no file manager starts. It
    // holds a pointer to an object on this stack and must be removed before the catcher goes.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    QTest::mouseClick(openFolder, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // One address, and that of the folder, not of the file in it.
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(QDir(dir.path()).absolutePath())});

    // The next dialog opens where this file went, with a fresh name offered.
    QTRY_VERIFY(!window().form->findChild<ExportDialog *>());
    dialog = clickExport();
    QVERIFY(dialog);
    // Having saved elsewhere, the user is no longer taken to Documents.
    QCOMPARE(dialog->directory().absolutePath(), QDir(dir.path()).absolutePath());
    QVERIFY2(offeredName(dialog).startsWith(QStringLiteral("Korvela-")), qPrintable(offeredName(dialog)));
    dialog->reject();
}

KORVELA_TEST_MAIN(TestExportPage)
#include "tst_exportpage.moc"
