// Export benchmarks: prints figures, judges nothing.
//   export_480_xlsx_ms   a 10-page search's tables (480 items and the root words of their titles)
//                        put into sheets and saved as a workbook, through the temporary folder
//   export_480_csv_ms    the same tables, the root-word page's sheet saved as CSV
#include "exportsave.h"
#include "exportsheets.h"
#include "roottable.h"
#include "wordlists.h"
#include "wordsplitter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {
// Makes 480 items and their root words once, then times turning them into a workbook and saving
// it, Runs times for each format. Splitting titles into roots happens before the timers, so the
// dictionary's speed doesn't touch the figures. A missing dictionary or a failed save ends the
// program through qFatal instead of printing a figure.
constexpr int Runs = 7;
constexpr int Pages = 10;
constexpr int ItemsPerPage = 48;

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    // Seven runs make this index 3 of the sorted copy; an empty list gives 0.
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// Items as a results page lists them: a product, its attributes, price, sales and shop.
QVector<ExportItem> sampleItems()
{
    const QStringList products{QStringLiteral("宁夏中宁枸杞子"), QStringLiteral("黑枸杞"), QStringLiteral("枸杞原浆"),
                               QStringLiteral("枸杞茶")};
    const QStringList words{QStringLiteral("特级"),   QStringLiteral("头茬"),       QStringLiteral("免洗"),
                            QStringLiteral("正品"),   QStringLiteral("官方旗舰店"), QStringLiteral("【包邮】"),
                            QStringLiteral("大颗粒"), QStringLiteral("新货"),       QStringLiteral("礼盒装")};
    // A fixed seed keeps the items, and so the amount of text written, the same from one start to
    // the next.
    QRandomGenerator random(22);
    QVector<ExportItem> items;
    for (int page = 1; page <= Pages; ++page) {
        for (int place = 1; place <= ItemsPerPage; ++place) {
            QString title = products.at(random.bounded(int(products.size())));
            // The four words are drawn independently, so a title can hold the same word twice.
            for (int w = 0; w < 4; ++w) {
                title += words.at(random.bounded(int(words.size())));
            }
            title += QString::number(random.bounded(100, 2000)) + QStringLiteral("g");
            // The base needs 64 bits; adding a draw below 1,000,000,000 keeps every id at twelve
            // digits.
            const QString id = QString::number(700000000000LL + random.bounded(1000000000));
            // Zero is one of five equally likely draws, so about a fifth of the items have no
            // sales: no number and an empty sales text.
            const bool hasSales = random.bounded(5) != 0;
            const double sales = hasSales ? double(random.bounded(1, 30000)) : 0;
            // Prices run from 10.00 to 299.99. A braced list is evaluated left to right, so the
            // price is drawn before the shop number and the sequence stays repeatable.
            items.append({page, place, title, random.bounded(1000, 30000) / 100.0,
                          hasSales ? std::optional<double>(sales) : std::nullopt,
                          hasSales ? QStringLiteral("%1+人付款").arg(sales) : QString(), QStringLiteral("宁夏 中卫"),
                          QStringLiteral("枸杞店%1").arg(random.bounded(100)), id,
                          QStringLiteral("https://item.taobao.com/item.htm?id=") + id});
        }
    }
    return items;
}

// Runs the titles through the dictionary splitter and copies the resulting table into export rows.
// The number of titles comes back through titleCount, which is written unconditionally and so must
// not be null.
QVector<ExportRoot> rootsOf(const QVector<ExportItem> &items, int *titleCount)
{
    const auto splitter = WordSplitter::load(WordSplitter::defaultDictionaryDir(), productWords());
    if (!splitter) {
        qFatal("no dictionary: install friso-dict");
    }
    QStringList titles;
    for (const ExportItem &item : items) {
        titles.append(item.title);
    }
    const RootTable table = buildRootTable(
        titles, [&](const QString &text) { return splitter->split(text); }, wordRules());
    *titleCount = table.titleCount;
    QVector<ExportRoot> roots;
    for (const Root &root : table.roots) {
        // The empty optional leaves the root rows without a sales figure.
        roots.append({root.word, root.titles, std::nullopt, root.first, root.forbidden});
    }
    return roots;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QVector<ExportItem> items = sampleItems();
    int titleCount = 0;
    // Fills titleCount as well, so it has to run before exportWorkbook is given that count.
    const QVector<ExportRoot> roots = rootsOf(items, &titleCount);
    // The time is taken once, so all runs of both formats export the same query.
    const ExportQuery query{QStringLiteral("枸杞子"), Pages, Pages, QDateTime::currentDateTime(),
                            QStringLiteral("bench")};
    // Holds both output files and removes them when main returns.
    QTemporaryDir dir;

    for (const ExportFormat format : {ExportFormat::Xlsx, ExportFormat::Csv}) {
        const bool xlsx = format == ExportFormat::Xlsx;
        const QString path = dir.filePath(xlsx ? QStringLiteral("bench.xlsx") : QStringLiteral("bench.csv"));
        QList<double> times;
        for (int run = 0; run < Runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            // The workbook is rebuilt inside the timed part, so the figure covers making the
            // sheets as well as writing them.
            const ExportWorkbook workbook = exportWorkbook(items, roots, titleCount, query);
            const std::optional<QString> failure = saveExport(workbook, format, ExportSheetNames::Roots, path);
            times.append(double(timer.nsecsElapsed()) / 1e6);
            if (failure) {
                qFatal("export failed: %s", qPrintable(*failure));
            }
        }
        // The size is that of the file left by the last run, as all runs of a format save to the
        // same path.
        std::printf("export_480_%s_ms: %.1f (median of %d; %d items, %d roots, %lld bytes)\n", xlsx ? "xlsx" : "csv",
                    median(times), Runs, int(items.size()), int(roots.size()), QFileInfo(path).size());
    }
    return 0;
}
