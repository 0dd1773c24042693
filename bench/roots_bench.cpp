// Root-word benchmarks: prints figures, judges nothing.
//   roots_10k_titles_vs_split      building the whole table of 10,000 titles against splitting the
//                                  same titles alone by friso with the product words of eight
//                                  categories (the splitting the table had first: a fixed floor)
//   dictionary_load_ms, dictionary_mb  loading the dictionary and the category words: the time, the
//                                  growth of the process's resident memory, and the splitter's own count
//   table_after_last_title_ms      the last of a 48-title page's titles appended to the list, to the
//                                  table shown on the page
//   items_480_after_last_title_ms  10 pages' items (480) given, then their titles appended: the last
//                                  title to the item table holding them all
//   root_sales_480_after_last_title_ms  the same, to the root table of the 480 titles with its 销量
//   roots_5k_max_loop_gap_ms       the longest the window's event loop went unserved while the table
//                                  of 5,000 titles was built
//   start_with_roots_vs_without    process start to the window first shown, with the dictionary
//                                  against without it (a folder that holds none)
//   long_title_latin_100k_ms, long_title_chinese_100k_ms  the table of one title of 100,000 Latin
//                                  letters in one run, and of 100,000 Chinese characters (the lines
//                                  before them: shorter runs of letters)
//   long_title_latin_words_100k_ms 100,000 characters of Latin words as long as a word that holds
//                                  others may be, a space between them
#include "frisosplitter.h"
#include "itemspage.h"
#include "itemtablemodel.h"
#include "rootspage.h"
#include "roottable.h"
#include "roottablemodel.h"
#include "startup.h"
#include "titlememo.h"
#include "unit1.h"
#include "wordlists.h"
#include "wordsplitter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {
// Measures the root table at three levels: splitting and building on plain strings, the real pages
// fed title by title through a live event loop, and whole program starts. For the starts the
// program launches itself again with --startup, and main hands that child to startupChild before
// making its own application object. The item figures come first, since --items stops after them.
// A dictionary that won't load or a table that doesn't appear in time ends the program through
// qFatal.
constexpr int Runs = 5;

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    // The upper middle value: index 2 of five. An empty list gives 0.
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// Keeps the event loop running until done holds, and returns false once timeoutMs has passed.
// Callers also use it as a plain pause by passing a condition that is never true, which lets
// timers and queued work go on meanwhile.
bool waitFor(const std::function<bool()> &done, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        // Returns as soon as nothing is pending, or after about 5 ms of work, so done is tested
        // often and adds little delay to a measured time.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Titles as a results page has them: product words, attributes and numbers in varying order.
QStringList sampleTitles(int count)
{
    const QStringList heads{QStringLiteral("宁夏枸杞子"), QStringLiteral("雪纺连衣裙"), QStringLiteral("吨吨桶"),
                            QStringLiteral("蓝牙耳机"),   QStringLiteral("电动车头盔"), QStringLiteral("布艺沙发"),
                            QStringLiteral("手机壳"),     QStringLiteral("豆腐猫砂")};
    const QStringList words{QStringLiteral("2024新款"), QStringLiteral("特级"),       QStringLiteral("免洗"),
                            QStringLiteral("收腰显瘦"), QStringLiteral("大容量"),     QStringLiteral("降噪"),
                            QStringLiteral("四季通用"), QStringLiteral("小户型"),     QStringLiteral("防摔硅胶"),
                            QStringLiteral("【包邮】"), QStringLiteral("官方旗舰店"), QStringLiteral("高颜值"),
                            QStringLiteral("除臭结团"), QStringLiteral("正品"),       QStringLiteral("夏季")};
    // The seed restarts with each call, so a shorter list is the beginning of a longer one: the 48
    // titles are the first 48 of the 480.
    QRandomGenerator random(2026);
    QStringList titles;
    for (int i = 0; i < count; ++i) {
        QString title = heads.at(random.bounded(int(heads.size())));
        for (int w = 0; w < 5; ++w) {
            title += words.at(random.bounded(int(words.size())));
        }
        // Ends each title with a weight from 100g to 1999g, so titles differ in more than their
        // words.
        titles.append(title + QString::number(random.bounded(100, 2000)) + QStringLiteral("g"));
    }
    return titles;
}

// The process's resident memory in kB, from /proc.
long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        // -1 marks a reading that could not be taken, as does a status without a VmRSS line.
        return -1;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            // Drops the label, the padding and the unit: "VmRSS:   51200 kB" gives 51200.
            return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

double rootsVsSplit()
{
    // Read before the load, so that the growth printed below contains the dictionary.
    const long before = residentKb();
    QElapsedTimer loading;
    loading.start();
    const auto splitter = WordSplitter::load(WordSplitter::defaultDictionaryDir(), productWords());
    // Taken straight after the load, before the check and the printing.
    const double loadMs = double(loading.nsecsElapsed()) / 1e6;
    if (!splitter) {
        qFatal("no dictionary: install python3-jieba");
    }
    // Resident memory is read again here, before friso is loaded; later, friso's dictionary would
    // count as part of the growth.
    std::printf("dictionary_load_ms: %.0f\ndictionary_mb: %.1f (resident growth), %.1f (counted), %lld words\n", loadMs,
                double(residentKb() - before) / 1024, double(splitter->memoryBytes()) / (1024 * 1024),
                static_cast<long long>(splitter->wordCount()));
    const auto friso = FrisoSplitter::load(FrisoSplitter::defaultDictionaryDir(),
                                           wordListResource(QStringLiteral("productwords.txt")));
    if (!friso) {
        qFatal("no friso dictionary: install friso-dict");
    }
    const QStringList titles = sampleTitles(10000);
    // The splitting loop and the table builder both go through this wrapper, so the two times
    // carry the same call cost. It refers to splitter and must not outlive it.
    const Splitter split = [&](const QString &text) { return splitter->split(text); };
    QList<double> build, floor, own;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        // Sums the pieces of both splitters; printing the total keeps the results of the two loops
        // in use.
        int pieces = 0;
        for (const QString &title : titles) {
            pieces += int(friso->split(title).size());
        }
        floor.append(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        for (const QString &title : titles) {
            pieces += int(split(title).size());
        }
        own.append(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        // The builder is handed the splitter and the raw titles, so its time includes the
        // splitting, not just the counting of roots.
        const RootTable table = buildRootTable(titles, split, wordRules());
        build.append(double(timer.nsecsElapsed()) / 1e6);
        std::printf("run %d: roots_10k_ms %.0f friso_split_10k_ms %.0f split_10k_ms %.0f (%d pieces, %d roots)\n",
                    run + 1, build.last(), floor.last(), own.last(), pieces, int(table.roots.size()));
    }
    std::printf("roots_10k_ms: %.0f\nfriso_split_10k_ms: %.0f\nsplit_10k_ms: %.0f\n", median(build), median(floor),
                median(own));
    // The divisor is friso's time, not that of the splitter the table uses: 90 ms to build against
    // 60 ms for friso gives 1.50.
    return median(build) / median(floor);
}

// The table of the one title, split as the program splits it; the median of a few builds.
double oneTitleMs(const Splitter &split, const QString &title)
{
    QList<double> times;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        const RootTable table = buildRootTable({title}, split, wordRules());
        times.append(double(timer.nsecsElapsed()) / 1e6);
        if (table.titleCount != 1) {
            qFatal("no table of one title");
        }
    }
    return median(times);
}

// A title that is one run of Latin letters of each length, against one of Chinese characters.
void longTitleFigures()
{
    const auto splitter = WordSplitter::load(WordSplitter::defaultDictionaryDir(), productWords());
    if (!splitter) {
        qFatal("no dictionary: install python3-jieba");
    }
    const Splitter split = [&](const QString &text) { return splitter->split(text); };
    constexpr int Longest = 100000;
    QRandomGenerator random(2026);
    QString letters;
    for (int i = 0; i < Longest; ++i) {
        letters += QChar(u'a' + random.bounded(26));
    }
    QString chinese;
    for (const QString &title : sampleTitles(Longest / 10)) {
        for (const QChar c : title) {
            if (c.unicode() >= 0x4E00 && chinese.size() < Longest) {
                chinese += c;
            }
        }
    }
    for (const int length : {1000, 2000, 4000, 8000, 16000}) {
        std::printf("long_title_latin_%dk_ms %.1f\n", length / 1000, oneTitleMs(split, letters.left(length)));
    }
    std::printf("long_title_latin_100k_ms: %.1f\n", oneTitleMs(split, letters));
    std::printf("long_title_chinese_100k_ms: %.1f\n", oneTitleMs(split, chinese));
    // The worst the bound leaves: every piece as long as a word that holds others may be.
    QString pieces;
    for (qsizetype at = 0; pieces.size() < Longest; at += LongestHoldingWord) {
        pieces += letters.mid(at, LongestHoldingWord) + u' ';
    }
    std::printf("long_title_latin_words_100k_ms: %.1f\n", oneTitleMs(split, pieces.left(Longest)));
}

struct PageFigures
{
    double afterLastTitleMs;
    double maxLoopGapMs;
};

PageFigures pageFigures()
{
    // Parent of the memo and the page, so both are destroyed with it on return.
    QWidget host;
    auto *memo = new TitleMemo(&host);
    auto *page = new RootsPage(memo, WordSplitter::defaultDictionaryDir(), &host);
    host.show();
    page->startLoading();
    // Loaded: an empty list's table is shown once.
    bool shown = false;
    QObject::connect(page, &RootsPage::tableShown, &host, [&] { shown = true; });
    if (!waitFor([&] { return shown; })) {
        qFatal("the dictionary did not load");
    }

    QList<double> afterLast;
    const QStringList page48 = sampleTitles(48);
    for (int run = 0; run < Runs; ++run) {
        memo->clear();
        // Two update intervals let the table of the cleared list arrive first. Otherwise the
        // previous run's 48 titles could still be in the table when the next wait begins.
        waitFor([] { return false; }, 2 * RootsPage::UpdateMs);
        // Reset only after the pause, so the table shown for the cleared list does not count as
        // this run's.
        shown = false;
        QElapsedTimer sinceLast;
        for (const QString &title : page48) {
            memo->appendLine(title);
            // Restarted after each title, so once the loop ends it counts from the last one.
            sinceLast.start();
            // Lets the page react between titles, as it would when they come in one at a time.
            QCoreApplication::processEvents();
        }
        // Both tests are needed: a table shown part way through the titles sets the flag with a
        // count below 48.
        if (!waitFor([&] { return shown && page->table().titleCount == 48; })) {
            qFatal("no table for 48 titles");
        }
        afterLast.append(double(sinceLast.nsecsElapsed()) / 1e6);
    }

    // The event loop's longest gap while 5,000 titles are turned into a table.
    QList<double> gaps;
    for (int run = 0; run < Runs; ++run) {
        memo->clear();
        waitFor([] { return false; }, 2 * RootsPage::UpdateMs);
        QElapsedTimer sinceTick;
        double longest = 0;
        // Declared after the two variables its handler uses, so it is destroyed before them and
        // can't fire on dead ones.
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, &host, [&] {
            // A tick can only come when the loop is free, so time between ticks shows how long it
            // was blocked. Ticks at 10, 20 and 65 ms make the longest gap 45. An idle loop still
            // reads about 10, the timer's own interval.
            longest = std::max(longest, double(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
        });
        // All titles go in without serving events between them, and before the clock starts, so
        // the time spent appending is not taken for a gap.
        for (const QString &title : sampleTitles(5000)) {
            memo->appendLine(title);
        }
        // Started before the ticker, so the first tick has a valid time to measure from.
        sinceTick.start();
        ticker.start(10);
        if (!waitFor([&] { return page->table().titleCount == 5000; })) {
            qFatal("no table for 5,000 titles");
        }
        gaps.append(longest);
    }
    return {median(afterLast), median(gaps)};
}

struct ItemFigures
{
    double itemsMs;
    double rootSalesMs;
};

// As the window wires them: the item page's rows give the root page its sales.
ItemFigures itemFigures()
{
    QWidget host;
    auto *memo = new TitleMemo(&host);
    auto *items = new ItemsPage(memo, &host);
    auto *roots = new RootsPage(memo, WordSplitter::defaultDictionaryDir(), &host);
    QObject::connect(items, &ItemsPage::rowsShown, roots, [items, roots] {
        roots->setAdItems(items->model().adRows());
        roots->setTitleSales(items->model().salesByTitle());
    });
    host.show();
    // Loaded: an empty list's table is shown once.
    bool shown = false;
    QObject::connect(roots, &RootsPage::tableShown, &host, [&] { shown = true; });
    roots->startLoading();
    if (!waitFor([&] { return shown; })) {
        qFatal("the dictionary did not load");
    }

    const QStringList titles = sampleTitles(480);
    Items found;
    for (int i = 0; i < titles.size(); ++i) {
        Item item;
        item.page = i / 48 + 1;
        item.place = i % 48 + 1;
        item.title = titles.at(i);
        item.sales = 100 + i;
        item.id = QString::number(600000 + i);
        found.append(item);
    }
    const auto *rootModel = roots->findChild<QTableView *>(QStringLiteral("rootsTableView"))->model();
    QList<double> itemsMs, salesMs;
    for (int run = 0; run < Runs; ++run) {
        memo->clear();
        items->setItems({});
        waitFor([] { return false; }, 2 * RootsPage::UpdateMs);
        items->setItems(found);
        QElapsedTimer sinceLast;
        for (const QString &title : titles) {
            memo->appendLine(title);
            sinceLast.start();
            QCoreApplication::processEvents();
        }
        if (!waitFor([&] { return items->model().rowCount() == 480; })) {
            qFatal("no item table for 480 items");
        }
        itemsMs.append(double(sinceLast.nsecsElapsed()) / 1e6);
        if (!waitFor([&] {
                return roots->table().titleCount == 480 &&
                       !rootModel->index(0, RootTableModel::SalesColumn).data().toString().isEmpty();
            })) {
            qFatal("no root sales for 480 titles");
        }
        salesMs.append(double(sinceLast.nsecsElapsed()) / 1e6);
    }
    return {median(itemsMs), median(salesMs)};
}

// The child: the window with the dictionary in dictionaryDir; says when it is first shown.
int startupChild(int argc, char *argv[], const QString &dictionaryDir)
{
    QApplication app(argc, argv);
    prepareApplication();
    TForm1 form(QStringLiteral("127.0.0.1:9"), nullptr, dictionaryDir);
    struct ShowWatcher : QObject
    {
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Show) {
                std::printf("shown\n");
                std::fflush(stdout);
                QTimer::singleShot(300, qApp, &QCoreApplication::quit);
            }
            return false;
        }
    } watcher;
    form.installEventFilter(&watcher);
    form.show();
    return QApplication::exec();
}

double startupMs(const QString &program, const QString &dictionaryDir)
{
    QProcess child;
    QElapsedTimer timer;
    // Started before the child, so creating the process and loading its libraries count.
    timer.start();
    child.start(program, {QStringLiteral("--startup"), dictionaryDir});
    double shownMs = -1;
    // Goes on until the child has ended and its output is read, so one start is over before the
    // next is timed. The result stays -1 if the child ends without reporting.
    while (child.state() != QProcess::NotRunning || child.bytesAvailable() > 0) {
        child.waitForReadyRead(50);
        while (child.canReadLine()) {
            // Only the first report counts; a later show event leaves the time as it is.
            if (child.readLine().trimmed() == "shown" && shownMs < 0) {
                shownMs = double(timer.nsecsElapsed()) / 1e6;
            }
        }
        if (timer.elapsed() > 60000) {
            qFatal("the window did not show");
        }
    }
    return shownMs;
}
} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--startup") == 0) {
        return startupChild(1, argv, QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    const ItemFigures itemsShown = itemFigures();
    if (argc == 2 && qstrcmp(argv[1], "--items") == 0) {
        std::printf("items_480_after_last_title_ms: %.0f\nroot_sales_480_after_last_title_ms: %.0f\n",
                    itemsShown.itemsMs, itemsShown.rootSalesMs);
        return 0;
    }
    if (argc == 2 && qstrcmp(argv[1], "--long-titles") == 0) {
        longTitleFigures();
        return 0;
    }
    const double rootsRatio = rootsVsSplit();
    const PageFigures page = pageFigures();

    QList<double> with, without;
    for (int run = 0; run < Runs; ++run) {
        with.append(startupMs(QCoreApplication::applicationFilePath(), WordSplitter::defaultDictionaryDir()));
        without.append(startupMs(QCoreApplication::applicationFilePath(), QStringLiteral("/nonexistent/dictionary")));
        std::printf("run %d: start_with_roots_ms %.0f start_without_ms %.0f\n", run + 1, with.last(), without.last());
    }
    std::printf("roots_10k_titles_vs_split: %.2f\n", rootsRatio);
    std::printf("table_after_last_title_ms: %.0f\n", page.afterLastTitleMs);
    std::printf("roots_5k_max_loop_gap_ms: %.0f\n", page.maxLoopGapMs);
    std::printf("items_480_after_last_title_ms: %.0f\nroot_sales_480_after_last_title_ms: %.0f\n", itemsShown.itemsMs,
                itemsShown.rootSalesMs);
    std::printf("start_with_roots_vs_without: %.2f\n", median(with) / median(without));
    longTitleFigures();
    return 0;
}
