// Tables written to files: the CSV rules, the names offered, the workbook as a spreadsheet reads it
// back, and saving that fails without touching what was there.
#include "csvfile.h"
#include "exportname.h"
#include "exportsave.h"
#include "exportsheets.h"
#include "xlsxfile.h"
#include "xlsxreadback.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// Both types travel through QVariant when they are test columns, in addColumn and QFETCH, so they
// have to be known to the meta-type system.
Q_DECLARE_METATYPE(ExportCell)
Q_DECLARE_METATYPE(ExportFormat)

namespace {
using Cell = ExportCell;

// A file that can't be opened gives empty bytes, the same as an empty file. Callers therefore
// compare with contents that aren't empty, so a missing file fails the comparison.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening for writing only empties a file already there. True means that the file opened and took
// the whole array.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A small file system of its own mounted on a folder for the life of the object.
class SmallDisk
{
public:
    // While the mount lasts it hides whatever the folder held before, so files meant to be on the
    // small disk must be written after construction. A refused mount, as for a user without the
    // privilege, isn't an error here: the caller has to ask mounted().
    SmallDisk(const QString &folder, qint64 bytes) : m_folder(QFile::encodeName(folder))
    {
        // The size is given in bytes, and mode 0700 leaves the root of the new file system to its
        // owner alone.
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk()
    {
        // A folder that was never mounted must not be unmounted. MNT_DETACH takes the mount out of
        // the tree at once even if a file on it is still open, where a plain unmount would fail as
        // busy.
        if (m_mounted) {
            ::umount2(m_folder.constData(), MNT_DETACH);
        }
    }
    // A copy would unmount the same folder a second time.
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;
    bool mounted() const { return m_mounted; }

private:
    // Kept in the encoded form the system calls take, since the destructor needs the same path
    // again.
    QByteArray m_folder;
    bool m_mounted = false;
};

// Files may grow no further than bytes (SIGXFSZ ignored, so a write is refused with EFBIG) for
// the life of the object.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        // The default action of SIGXFSZ ends the process, so the signal has to be ignored before
        // the limit is lowered. The old handler is kept for the destructor.
        m_handler = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_before;
        // Only the soft limit is lowered. A lowered hard limit could not be raised again without
        // privileges, and the destructor could not put the old one back.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undone in the reverse order: the limit goes up first, so at no moment is the low limit in
    // force together with the signal's old action.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        ::signal(SIGXFSZ, m_handler);
    }
    // A copy would restore the limit and the handler twice, the second time perhaps over a newer
    // setting.
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_before{};
    sighandler_t m_handler = SIG_DFL;
};

// Writes a file at path until the disk is full.
bool fillDisk(const QString &path)
{
    // Gives false when the file can't be created or when writing stopped for a reason other than a
    // full disk.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) {
        return false;
    }
    const QByteArray chunk(4096, 'x');
    // A last chunk that fits only in part still returns a positive count, so the loop goes round
    // once more and ends on the write that fails outright.
    while (::write(fd, chunk.constData(), size_t(chunk.size())) > 0) {
    }
    // Read before close(), which may set errno itself.
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

// These five values are expected back in this order in the first five cells of the query sheet's
// second row. The single-digit 7 minutes and 5 seconds show that the time is padded with zeros.
ExportQuery sampleQuery()
{
    return {QStringLiteral("枸杞子"), 3, 2, QDateTime(QDate(2026, 12, 15), QTime(21, 7, 5)),
            QStringLiteral("1.0.20140401")};
}

// Items with what the cards give and what they leave out.
QVector<ExportItem> sampleItems()
{
    // The first item has every text and number, and a blank in its address that must come back as
    // %20. The second lacks price and sales, has a title starting like a formula and an address
    // without a scheme. The third has an address of more than 2100 characters. Changing them
    // shifts the ranges and column widths that workbookReadBack() expects.
    return {
        {1, 1, QStringLiteral("宁夏中宁枸杞子 特级 500g"), 129.0, 10000.0, QStringLiteral("1万+人付款"),
         QStringLiteral("宁夏 中卫"), QStringLiteral("枸杞旗舰店"), QStringLiteral("712345678901"),
         QStringLiteral("https://item.taobao.com/item.htm?id=712345678901&spm=a b")},
        {1, 2, QStringLiteral("=HYPERLINK(\"http://x\") 枸杞"), std::nullopt, std::nullopt, QString(), QString(),
         QString(), QStringLiteral("712345678902"), QStringLiteral("//item.taobao.com/item.htm?id=712345678902")},
        // Met only through an ad.
        {2, 1, QStringLiteral("枸杞 长链接"), 19.9, 800.0, QStringLiteral("800+人收货"), QString(), QString(),
         QStringLiteral("712345678903"),
         QStringLiteral("https://item.taobao.com/item.htm?id=712345678903&x=") + QString(2100, u'a'), true},
    };
}

// The first root counts 3 titles for three items, so its share is expected as 1.0. The second sets
// the last flag, read back as "是" in the last column, and the third sets the flag before it, read
// back as "违禁".
QVector<ExportRoot> sampleRoots()
{
    return {{QStringLiteral("枸杞"), 3, std::nullopt, 1, false},
            {QStringLiteral("特级"), 1, 10000.0, 1, false, true},
            {QStringLiteral("最佳"), 1, std::nullopt, 2, true}};
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot with a _data partner once for
// each row of it. Tests that write files make their own temporary folder, so none relies on what
// another left behind.
class TestExport : public QObject
{
    Q_OBJECT

private slots:
    void csvField_data();
    void csvField();
    void csvRowsEndInCrLfAfterABom();
    void suggestedName_data();
    void suggestedName();
    void workbookReadBack();
    void csvSavedAsItsSheet();
    void overlongCellCutInTheWorkbookOnly_data();
    void overlongCellCutInTheWorkbookOnly();
    void failedSaveLeavesTheEarlierFile_data();
    void failedSaveLeavesTheEarlierFile();
};

// Two rules meet in these rows. Text or a link starting with =, +, -, @, tab or CR gets an
// apostrophe in front, so a spreadsheet doesn't take it for a formula. A field with a comma, a
// quote or a line break is then put in quotes. Numbers are left without the apostrophe.
void TestExport::csvField_data()
{
    QTest::addColumn<ExportCell>("cell");
    QTest::addColumn<QString>("field");

    QTest::newRow("plain text") << Cell::textCell(QStringLiteral("枸杞子 500g")) << QStringLiteral("枸杞子 500g");
    QTest::newRow("comma") << Cell::textCell(QStringLiteral("a,b")) << QStringLiteral("\"a,b\"");
    // Each of the two inner quotes becomes two, and one more is put at either end: 5"寸" turns into
    // "5""寸""".
    QTest::newRow("quotes doubled") << Cell::textCell(QStringLiteral("5\"寸\"")) << QStringLiteral("\"5\"\"寸\"\"\"");
    QTest::newRow("line break") << Cell::textCell(QStringLiteral("a\nb")) << QStringLiteral("\"a\nb\"");
    QTest::newRow("CRLF inside") << Cell::textCell(QStringLiteral("a\r\nb")) << QStringLiteral("\"a\r\nb\"");
    // An empty cell and a cell with empty text both give a field of no characters, so the CSV
    // doesn't tell them apart.
    QTest::newRow("empty") << Cell::empty() << QString();
    QTest::newRow("empty text") << Cell::textCell(QString()) << QString();
    QTest::newRow("text =") << Cell::textCell(QStringLiteral("=1+2")) << QStringLiteral("'=1+2");
    QTest::newRow("text +") << Cell::textCell(QStringLiteral("+86")) << QStringLiteral("'+86");
    QTest::newRow("text -") << Cell::textCell(QStringLiteral("-5")) << QStringLiteral("'-5");
    QTest::newRow("text @") << Cell::textCell(QStringLiteral("@SUM(A1)")) << QStringLiteral("'@SUM(A1)");
    QTest::newRow("text tab") << Cell::textCell(QStringLiteral("\t=1")) << QStringLiteral("'\t=1");
    // CR counts under both rules: it is a dangerous first character and also a line break. The
    // apostrophe ends up inside the quotes, directly before the CR.
    QTest::newRow("text CR, then quoted") << Cell::textCell(QStringLiteral("\r=1")) << QStringLiteral("\"'\r=1\"");
    QTest::newRow("formula with comma: guarded, then quoted")
        << Cell::textCell(QStringLiteral("=SUM(1,2)")) << QStringLiteral("\"'=SUM(1,2)\"");
    QTest::newRow("leader inside text") << Cell::textCell(QStringLiteral("a=b")) << QStringLiteral("a=b");
    QTest::newRow("link =") << Cell::linkCell(QStringLiteral("=cmd")) << QStringLiteral("'=cmd");
    QTest::newRow("link") << Cell::linkCell(QStringLiteral("https://item.taobao.com/item.htm?id=1"))
                          << QStringLiteral("https://item.taobao.com/item.htm?id=1");
    // The same -5 as text becomes '-5 above. As a number it can't be a formula, and an apostrophe
    // would turn it into text.
    QTest::newRow("negative number unguarded") << Cell::numberCell(-5) << QStringLiteral("-5");
    QTest::newRow("number 0.00") << Cell::numberCell(129, QStringLiteral("0.00")) << QStringLiteral("129.00");
    // 0.426 is 42.6 percent, rounded to 43.
    QTest::newRow("number 0%") << Cell::numberCell(0.426, QStringLiteral("0%")) << QStringLiteral("43%");
    QTest::newRow("whole number") << Cell::numberCell(16199) << QStringLiteral("16199");
    // Qt's default number format keeps six significant digits and would give 1.5e+07 here.
    QTest::newRow("large number") << Cell::numberCell(15000000) << QStringLiteral("15000000");
    QTest::newRow("fraction") << Cell::numberCell(1.5) << QStringLiteral("1.5");
}

void TestExport::csvField()
{
    QFETCH(ExportCell, cell);
    QFETCH(QString, field);
    // The leading :: reaches the free function; inside the class the bare name is this test slot.
    QCOMPARE(::csvField(cell), field);
}

void TestExport::csvRowsEndInCrLfAfterABom()
{
    // The line break inside the first title is a bare LF and must stay one, while rows end in
    // CRLF. The empty last cell still gets its comma, so the last row is "空," and has two fields
    // like the header.
    const ExportSheet sheet{QStringLiteral("s"),
                            {QStringLiteral("标题"), QStringLiteral("销量")},
                            {{Cell::textCell(QStringLiteral("两行\n标题")), Cell::numberCell(5)},
                             {Cell::textCell(QStringLiteral("空")), Cell::empty()}}};
    const QByteArray bytes = csvBytes(sheet);
    // The byte order mark is three bytes long, hence mid(3) for the text after it.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QCOMPARE(QString::fromUtf8(bytes.mid(3)), QStringLiteral("标题,销量\r\n\"两行\n标题\",5\r\n空,\r\n"));
}

void TestExport::suggestedName_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("page");
    QTest::addColumn<ExportFormat>("format");
    QTest::addColumn<QString>("name");

    // The test passes 21:07:59, so 2107 shows that the seconds are dropped, not rounded up to
    // 2108.
    const QString time = QStringLiteral("-20261215-2107");
    // A page is given but doesn't appear in the name: a workbook holds all the pages, and only a
    // CSV is named after one.
    QTest::newRow("workbook") << QStringLiteral("枸杞子") << QStringLiteral("标题词根") << ExportFormat::Xlsx
                              << QStringLiteral("枸杞子") + time + QStringLiteral(".xlsx");
    QTest::newRow("csv of a page") << QStringLiteral("枸杞子") << QStringLiteral("宝贝明细") << ExportFormat::Csv
                                   << QStringLiteral("枸杞子-宝贝明细") + time + QStringLiteral(".csv");
    // Nine characters that Windows forbids in file names, each replaced by one underscore.
    QTest::newRow("unsafe characters") << QStringLiteral("a\\b/c:d*e?f\"g<h>i|j") << QString() << ExportFormat::Xlsx
                                       << QStringLiteral("a_b_c_d_e_f_g_h_i_j") + time + QStringLiteral(".xlsx");
    // Besides tab and line feed, DEL (U+007F) and U+0085 from the second block of control
    // characters are replaced as well.
    QTest::newRow("control characters") << QStringLiteral("a\tb\nc\u007fd\u0085e") << QString() << ExportFormat::Xlsx
                                        << QStringLiteral("a_b_c_d_e") + time + QStringLiteral(".xlsx");
    // Blanks at the ends are dropped, and the one between the characters is kept.
    QTest::newRow("spaces around") << QStringLiteral("  枸杞 子 ") << QString() << ExportFormat::Xlsx
                                   << QStringLiteral("枸杞 子") + time + QStringLiteral(".xlsx");
    // 200 bytes: 19 of the tail, 181 for the keyword: 60 Chinese characters of three bytes each.
    QTest::newRow("long keyword cut by whole characters") << QString(100, u'枸') << QString() << ExportFormat::Xlsx
                                                          << QString(60, u'枸') + time + QStringLiteral(".xlsx");
    // Four bytes each: 45 fit in 181, and no half of one is left.
    QTest::newRow("surrogate pairs stay whole")
        << QString::fromUcs4(std::u32string(100, U'\U00020000').c_str()) << QString() << ExportFormat::Xlsx
        << QString::fromUcs4(std::u32string(45, U'\U00020000').c_str()) + time + QStringLiteral(".xlsx");
}

void TestExport::suggestedName()
{
    QFETCH(QString, keyword);
    QFETCH(QString, page);
    QFETCH(ExportFormat, format);
    QFETCH(QString, name);
    const QString offered =
        suggestedExportName(keyword, page, QDateTime(QDate(2026, 12, 15), QTime(21, 7, 59)), format);
    QCOMPARE(offered, name);
    // The limit counts UTF-8 bytes, as file systems commonly do, and not characters: 60 Chinese
    // characters already take 180.
    QVERIFY(offered.toUtf8().size() <= MaxExportNameBytes);
}

void TestExport::workbookReadBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.xlsx"));
    const ExportWorkbook workbook = exportWorkbook(sampleItems(), sampleRoots(), 3, sampleQuery());
    const std::optional<QString> failure = saveExport(workbook, ExportFormat::Xlsx, QString(), path);
    // value_or() keeps the message valid when there is no failure, since reading an empty optional
    // would be undefined.
    QVERIFY2(!failure, qPrintable(failure.value_or(QString())));

    const QJsonArray sheets = readXlsxBack(path);
    // Checked before the sheets are taken by index below.
    QCOMPARE(sheets.size(), 3);
    QCOMPARE(sheets[0][QLatin1String("name")].toString(), QStringLiteral("宝贝明细"));
    QCOMPARE(sheets[1][QLatin1String("name")].toString(), QStringLiteral("标题词根"));
    QCOMPARE(sheets[2][QLatin1String("name")].toString(), QStringLiteral("查询"));
    for (const QJsonValue &sheet : sheets) {
        // Freezing at A2 keeps row 1, the header, in view while the rest scrolls. cellAt() counts
        // rows and columns from 0, so the header's first cell is 0, 0.
        QCOMPARE(sheet[QLatin1String("frozen")].toString(), QStringLiteral("A2"));
        QVERIFY(cellAt(sheet.toObject(), 0, 0)[QLatin1String("bold")].toBool());
    }

    const QJsonObject items = sheetNamed(sheets, QStringLiteral("宝贝明细"));
    // Columns A to K are eleven, indexes 0 to 10 below; four rows are the header and three items.
    QCOMPARE(items[QLatin1String("filter")].toString(), QStringLiteral("A1:K4"));
    QCOMPARE(items[QLatin1String("rows")].toArray().size(), 4);
    QCOMPARE(cellAt(items, 0, 8)[QLatin1String("value")].toString(), QStringLiteral("宝贝ID"));
    const QJsonObject price = cellAt(items, 1, 3);
    QCOMPARE(price[QLatin1String("value")].toDouble(), 129.0);
    QCOMPARE(price[QLatin1String("format")].toString(), QStringLiteral("0.00"));
    QCOMPARE(cellAt(items, 1, 4)[QLatin1String("value")].toDouble(), 10000.0);
    // The type names are Python's: int, str, and NoneType for an empty cell. A whole number comes
    // back as int although the item holds a double.
    QCOMPARE(cellAt(items, 1, 4)[QLatin1String("type")].toString(), QStringLiteral("int"));
    QCOMPARE(cellAt(items, 1, 5)[QLatin1String("value")].toString(), QStringLiteral("1万+人付款"));
    // Twelve digits stay a string, every one of them.
    QCOMPARE(cellAt(items, 1, 8)[QLatin1String("type")].toString(), QStringLiteral("str"));
    QCOMPARE(cellAt(items, 1, 8)[QLatin1String("value")].toString(), QStringLiteral("712345678901"));
    // The address is a link, escaped as Excel wants it.
    QCOMPARE(cellAt(items, 1, 9)[QLatin1String("link")].toString(),
             QStringLiteral("https://item.taobao.com/item.htm?id=712345678901&spm=a%20b"));
    // Missing price and sales are empty, not 0; a text beginning like a formula stays text.
    QCOMPARE(cellAt(items, 2, 3)[QLatin1String("type")].toString(), QStringLiteral("NoneType"));
    QCOMPARE(cellAt(items, 2, 4)[QLatin1String("type")].toString(), QStringLiteral("NoneType"));
    QCOMPARE(cellAt(items, 2, 2)[QLatin1String("value")].toString(), QStringLiteral("=HYPERLINK(\"http://x\") 枸杞"));
    QCOMPARE(cellAt(items, 2, 2)[QLatin1String("type")].toString(), QStringLiteral("str"));
    // An address without its scheme, and one too long for Excel, are text.
    QVERIFY(cellAt(items, 2, 9)[QLatin1String("link")].isNull());
    QCOMPARE(cellAt(items, 2, 9)[QLatin1String("value")].toString(),
             QStringLiteral("//item.taobao.com/item.htm?id=712345678902"));
    QVERIFY(cellAt(items, 3, 9)[QLatin1String("link")].isNull());
    // The ending is the whole run of 2100 letters, so the address lost its link but none of its
    // text.
    QVERIFY(cellAt(items, 3, 9)[QLatin1String("value")].toString().endsWith(QString(2100, u'a')));
    QCOMPARE(cellAt(items, 3, 3)[QLatin1String("value")].toDouble(), 19.9);
    // The ads' column: "广告" for an item met only through ads, empty for the others.
    QCOMPARE(cellAt(items, 0, 10)[QLatin1String("value")].toString(), QStringLiteral("广告"));
    QCOMPARE(cellAt(items, 3, 10)[QLatin1String("value")].toString(), QStringLiteral("广告"));
    QCOMPARE(cellAt(items, 1, 10)[QLatin1String("value")].toString(), QString());

    const QJsonObject roots = sheetNamed(sheets, QStringLiteral("标题词根"));
    QCOMPARE(roots[QLatin1String("filter")].toString(), QStringLiteral("A1:G4"));
    // The order here fixes the column indexes used below, such as 3 for the share and 6 for the
    // seller's own words.
    const QStringList rootHeader{QStringLiteral("词根"),  QStringLiteral("标题数"), QStringLiteral("销量"),
                                 QStringLiteral("占比"),  QStringLiteral("首现"),   QStringLiteral("提示"),
                                 QStringLiteral("自定义")};
    for (int c = 0; c < rootHeader.size(); ++c) {
        QCOMPARE(cellAt(roots, 0, c)[QLatin1String("value")].toString(), rootHeader.at(c));
    }
    QCOMPARE(cellAt(roots, 1, 0)[QLatin1String("value")].toString(), QStringLiteral("枸杞"));
    QCOMPARE(cellAt(roots, 1, 1)[QLatin1String("value")].toInt(), 3);
    QCOMPARE(cellAt(roots, 1, 2)[QLatin1String("type")].toString(), QStringLiteral("NoneType"));
    // The share is stored as a fraction and only shown as 100% through its format.
    QCOMPARE(cellAt(roots, 1, 3)[QLatin1String("value")].toDouble(), 1.0);
    QCOMPARE(cellAt(roots, 1, 3)[QLatin1String("format")].toString(), QStringLiteral("0%"));
    QCOMPARE(cellAt(roots, 2, 2)[QLatin1String("value")].toDouble(), 10000.0);
    QCOMPARE(cellAt(roots, 3, 5)[QLatin1String("value")].toString(), QStringLiteral("违禁"));
    // The seller's own word is marked, the others left blank.
    QCOMPARE(cellAt(roots, 2, 6)[QLatin1String("value")].toString(), QStringLiteral("是"));
    QCOMPARE(cellAt(roots, 1, 6)[QLatin1String("value")].toString(), QString());
    // Widths follow the text with room for the filter's arrow; a Chinese character is two wide (the
    // file holds a little more than asked: the library adds the cell's padding).
    const auto width = [](const QJsonObject &sheet, const char *column) {
        // The cast drops the fraction that the padding adds, so a width a little over 9 still
        // compares as 9. Columns are looked up by letter.
        return int(sheet[QLatin1String("widths")][QLatin1String(column)].toDouble());
    };
    QCOMPARE(displayWidth(QStringLiteral("标题数")), 6);
    QCOMPARE(width(roots, "B"), 6 + 3);
    QCOMPARE(width(roots, "A"), 4 + 3);
    QCOMPARE(width(items, "C"), 27 + 3);
    // The third address would need more than 2100, so this is the cap on a column's width.
    QCOMPARE(width(items, "J"), 80);

    const QJsonObject query = sheetNamed(sheets, QStringLiteral("查询"));
    QCOMPARE(cellAt(query, 1, 0)[QLatin1String("value")].toString(), QStringLiteral("枸杞子"));
    QCOMPARE(cellAt(query, 1, 1)[QLatin1String("value")].toInt(), 3);
    QCOMPARE(cellAt(query, 1, 2)[QLatin1String("value")].toInt(), 2);
    QCOMPARE(cellAt(query, 1, 3)[QLatin1String("value")].toString(), QStringLiteral("2026-12-15 21:07:05"));
    QCOMPARE(cellAt(query, 1, 4)[QLatin1String("value")].toString(), QStringLiteral("1.0.20140401"));
}

void TestExport::csvSavedAsItsSheet()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("roots.csv"));
    const ExportWorkbook workbook = exportWorkbook(sampleItems(), sampleRoots(), 3, sampleQuery());
    const std::optional<QString> failure = saveExport(workbook, ExportFormat::Csv, ExportSheetNames::Roots, path);
    QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
    // The file must hold exactly what csvBytes() gives for the sheet named in the call, with
    // nothing added by the saving.
    QCOMPARE(fileBytes(path), csvBytes(*workbook.sheet(ExportSheetNames::Roots)));
    // Section 0 is the header, so section 1 is the first root. Its missing sales leave two commas
    // together, and the empty hint and own-word columns leave two at the end.
    QCOMPARE(QString::fromUtf8(fileBytes(path)).section(QStringLiteral("\r\n"), 1, 1),
             QStringLiteral("枸杞,3,,100%,1,,"));
    // Nothing is left beside the file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{QStringLiteral("roots.csv")});
}

void TestExport::overlongCellCutInTheWorkbookOnly_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("inWorkbook");
    // The mark counts towards the cell's limit, so this is how much of the text stays in front of
    // it.
    const qsizetype kept = MaxCellLength - CutMark.size();
    const QString over(MaxCellLength + 1, u'a');
    QTest::newRow("as long as a cell holds") << QString(MaxCellLength, u'a') << QString(MaxCellLength, u'a');
    QTest::newRow("one over") << over << over.left(kept) + CutMark;
    // Length is counted in UTF-16 units, not in bytes or display width, so as many Chinese
    // characters are kept as Latin letters.
    QTest::newRow("far over, in Chinese") << QString(40000, u'枸') << QString(kept, u'枸') + CutMark;
    // The cut would fall between the two halves of a character beyond the first plane.
    const QString wide = QString(kept - 1, u'a') + QString::fromUcs4(std::u32string(5000, U'\U00020000').c_str());
    // A plain cut at kept would leave the first half of a surrogate pair before the mark. The cut
    // goes back by one unit, and the cell ends up one short of the limit.
    QTest::newRow("no half character") << wide << wide.left(kept - 1) + CutMark;
}

// Excel refuses a workbook with a longer cell: the cell is cut there, the rest is saved.
void TestExport::overlongCellCutInTheWorkbookOnly()
{
    QFETCH(QString, title);
    QFETCH(QString, inWorkbook);
    QVector<ExportItem> items = sampleItems();
    // Only the first item changes, so the cut is looked for in row 1 and the other cells show that
    // the rest was saved.
    items[0].title = title;
    const ExportWorkbook workbook = exportWorkbook(items, sampleRoots(), 3, sampleQuery());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.xlsx"));
    const std::optional<QString> failure = saveExport(workbook, ExportFormat::Xlsx, QString(), path);
    QVERIFY2(!failure, qPrintable(failure.value_or(QString())));

    const QJsonArray sheets = readXlsxBack(path);
    const QJsonObject itemSheet = sheetNamed(sheets, QStringLiteral("宝贝明细"));
    const QString read = cellAt(itemSheet, 1, 2)[QLatin1String("value")].toString();
    QVERIFY(read.size() <= MaxCellLength);
    // Lengths are compared first and the text with QVERIFY, so a mismatch reports two numbers and
    // not tens of thousands of characters.
    QCOMPARE(read.size(), inWorkbook.size());
    QVERIFY(read == inWorkbook);
    QCOMPARE(cellAt(itemSheet, 1, 8)[QLatin1String("value")].toString(), QStringLiteral("712345678901"));
    QCOMPARE(cellAt(itemSheet, 2, 8)[QLatin1String("value")].toString(), QStringLiteral("712345678902"));
    const QJsonObject query = sheetNamed(sheets, QStringLiteral("查询"));
    QCOMPARE(cellAt(query, 1, 0)[QLatin1String("value")].toString(), QStringLiteral("枸杞子"));
    // A title expected back unchanged means nothing was cut, and then the query sheet must have no
    // sixth column at all.
    if (inWorkbook == title) {
        QVERIFY(cellAt(query, 0, 5).isEmpty());
    } else {
        QCOMPARE(cellAt(query, 0, 5)[QLatin1String("value")].toString(), QStringLiteral("说明"));
        const QString note = cellAt(query, 1, 5)[QLatin1String("value")].toString();
        // The note begins with the number of cells cut, here 1, and shows the mark to look for.
        QVERIFY2(note.startsWith(QStringLiteral("1个单元格超过 Excel 每格 32767 个字符的上限")) &&
                     note.contains(CutMark),
                 qPrintable(note));
    }

    // The CSV keeps the whole text.
    const QString csvPath = dir.filePath(QStringLiteral("items.csv"));
    // saveExport() returns a reason only on failure, so an empty result means the file was saved.
    QVERIFY(!saveExport(workbook, ExportFormat::Csv, ExportSheetNames::Items, csvPath));
    // Splitting at commas works because neither the two numbers before the title nor the titles
    // used here contain a comma or a quote.
    QCOMPARE(QString::fromUtf8(fileBytes(csvPath)).section(QStringLiteral("\r\n"), 1, 1).section(u',', 2, 2), title);
}

void TestExport::failedSaveLeavesTheEarlierFile_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<ExportFormat>("format");
    for (const ExportFormat format : {ExportFormat::Xlsx, ExportFormat::Csv}) {
        const char *suffix = format == ExportFormat::Xlsx ? "xlsx" : "csv";
        // These texts are also the keys that the test compares with, so a change here has to be
        // made in each branch below too. Two formats and six failures make twelve rows.
        for (const char *failure : {"parent is a file", "target is a folder", "commit fails",
                                    "disk full at the last write", "last write refused", "written short"}) {
            QTest::addRow("%s, %s", failure, suffix) << QString::fromLatin1(failure) << format;
        }
    }
}

// Each failure is one that holds for root too, who may write where permissions forbid.
void TestExport::failedSaveLeavesTheEarlierFile()
{
    QFETCH(QString, failure);
    QFETCH(ExportFormat, format);
    QTemporaryDir dir;
    const QByteArray earlier("earlier contents\n");
    QString target = dir.filePath(QStringLiteral("table.") + exportSuffix(format));
    // The file whose contents must survive. It is the target itself unless a branch below puts it
    // elsewhere.
    QString kept = target;
    // Declared out here because the limit starts inside the callback but has to last until
    // saveExport() has returned.
    std::optional<FileSizeLimit> sizeLimit;
    BeforeCommit beforeCommit;
    if (failure == QLatin1String("parent is a file")) {
        // A plain file stands where the target's folder should be, so no path below it can be
        // created.
        kept = dir.filePath(QStringLiteral("plain"));
        target = kept + QStringLiteral("/table.") + exportSuffix(format);
    } else if (failure == QLatin1String("target is a folder")) {
        // The folder can't be replaced by a file, and the file inside it shows whether its
        // contents were touched.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("table.") + exportSuffix(format)));
        kept = target + QStringLiteral("/inside");
    } else if (failure == QLatin1String("commit fails")) {
        // After cancelWriting(), QSaveFile's commit() fails and the new contents are thrown away.
        beforeCommit = [](QSaveFile &file) { file.cancelWriting(); };
    } else if (failure == QLatin1String("last write refused")) {
        // The file may grow no more (EFBIG), as where a quota is reached; what is still buffered is refused.
        beforeCommit = [&sizeLimit](QSaveFile &file) {
            struct stat written
            {
            };
            // fstat sees only bytes already handed to the system, not those in QSaveFile's buffer,
            // so the limit falls exactly where the next flush begins. A failed QVERIFY leaves just
            // the callback; the test is marked as failed but runs on.
            QVERIFY(::fstat(file.handle(), &written) == 0);
            sizeLimit.emplace(written.st_size);
        };
    } else if (failure == QLatin1String("written short")) {
        // A file system that loses bytes without saying so.
        beforeCommit = [](QSaveFile &file) { QVERIFY(file.flush() && ::ftruncate(file.handle(), 1) == 0); };
    }
    const ExportWorkbook workbook = exportWorkbook(sampleItems(), sampleRoots(), 3, sampleQuery());
    // Room enough at the start, none when the file's last bytes are flushed: the rest of the disk is
    // taken by another program meanwhile.
    std::unique_ptr<SmallDisk> disk;
    // Inside the temporary folder, so that it uses up the small disk once that is mounted there.
    const QString filler = dir.filePath(QStringLiteral("filler"));
    if (failure == QLatin1String("disk full at the last write")) {
        // The mount must come before the earlier file is written, or it would hide that file.
        // Twice the estimated room plus 64 KiB lets the save start. As the disk is declared after
        // dir, it is unmounted before the folder is removed.
        disk = std::make_unique<SmallDisk>(dir.path(), 2 * RoomFactor * expectedExportBytes(workbook) + 65536);
        if (!disk->mounted()) {
            QSKIP("mounting a small file system is refused here");
        }
        beforeCommit = [filler](QSaveFile &) { QVERIFY(fillDisk(filler)); };
    }
    QVERIFY(writeBytes(kept, earlier));

    const std::optional<QString> reason = saveExport(workbook, format, ExportSheetNames::Items, target, beforeCommit);
    // Lifted at once, since the limit holds for the whole process and would also hit later writes
    // to other files, such as a test log.
    sizeLimit.reset();
    // The filler would otherwise count as a second file in the check below. In the other cases it
    // doesn't exist and the call does nothing.
    QFile::remove(filler);
    QVERIFY2(reason, "saved where it could not");
    QVERIFY(!reason->isEmpty());
    // The system's own words for a disk that filled or a write it refused.
    const QHash<QString, int> systemError{{QStringLiteral("disk full at the last write"), ENOSPC},
                                          {QStringLiteral("last write refused"), EFBIG},
                                          {QStringLiteral("written short"), ENOSPC}};
    // The other failures have no fixed wording here; a reason that isn't empty is enough for them.
    if (systemError.contains(failure)) {
        QCOMPARE(*reason, QString::fromLocal8Bit(std::strerror(systemError.value(failure))));
    }
    QCOMPARE(fileBytes(kept), earlier);
    const QString message = exportFailureText(target, *reason);
    QVERIFY2(message.contains(target) && message.contains(*reason), qPrintable(message));
    // The only file in the folder is the one that was there.
    QStringList left;
    // A temporary file left behind by the failed save would show up here as a second entry.
    for (const QFileInfo &entry : QDir(dir.path()).entryInfoList(QDir::NoDotAndDotDot | QDir::AllEntries)) {
        left.append(entry.fileName());
    }
    QCOMPARE(left.size(), 1);
    qInfo("%s", qPrintable(message));
}

// Runs with a QCoreApplication only, so no display is needed. The .moc include below is required
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestExport)
#include "tst_export.moc"
