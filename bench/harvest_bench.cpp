// Harvest benchmarks: prints figures, judges nothing. Pages come from a loopback server.
//   harvest_10k_vs_floor        harvest of a 10,000-link page against the engine's floor: one
//                               Runtime.evaluate that returns every href/innerText pair of the same
//                               page, by value over the pipe of a browser of its own, made at the
//                               same moment (as soon as its DOM is parsed)
//   harvest_10k_vs_settled_floor the same harvest against that call on the page once fully loaded
//   growth_1k_to_10k            harvest time of 10,000 links against 1,000
//   click_to_list_10k_ms        ("harvest" only) the click to the whole list of the 10,000-link page painted, and
//   parse_after_first_read_10k_ms  how much of the page's parse came after the first read (in the harvest's time)
//   shown_vs_dom_ready          click to every title painted in the list against click to DOM content
//                               loaded, on a page whose images never arrive, the first search of a new
//                               window (shown_vs_dom_ready_later_search: the second search in one window;
//                               shown_1k_ms and shown_1k_later_search_ms: the click to every title painted)
//   shown_vs_drawn              click to every title painted in the list, against click to the moment
//                               today's search page has drawn its 48 cards by script, 500 ms after DOM
//                               content loaded (the page reports it by a beacon)
//   done_vs_settled             click to "查询完毕..." against click to that page's last drawing + 1.5 s
//   rss_growth_100_searches_pct resident memory of the process tree after 100 searches against after 5
//   page_overhead_vs_load       a 3-page search of today's 48-card pages, click to "查询完毕...（共3页）"
//                               less the pauses between pages, against three one-page searches
// A harvest is timed from the search's first read of the page's links to the moment the whole list
// is painted (the list's batch has reached its text).
#include "cdppipe.h"
#include "chromiumprocess.h"
#include "fixturepages.h"
#include "testsupport.h"
#include "titlerules.h"
#include "todaypages.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextDocument>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {
constexpr int Runs = 5;
constexpr int WaitMs = 120000;

// The page reports the moment its DOM is parsed, in wall-clock milliseconds.
const QByteArray DomReadyBeacon = "<script>document.addEventListener('DOMContentLoaded', function () {"
                                  " new Image().src = '/dom-ready?t=' + Date.now(); });</script>";

bool waitFor(const std::function<bool()> &done, int timeoutMs = WaitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// The wall-clock time a page reported by a beacon request "<prefix>t=<ms>…".
qint64 beaconMs(const LoopbackServer &server, const QByteArray &prefix)
{
    for (const QByteArray &target : server.requests()) {
        if (target.startsWith(QByteArray(prefix + "t="))) {
            const QByteArray value = target.mid(prefix.size() + 2);
            return value.left(value.indexOf('&') < 0 ? value.size() : value.indexOf('&')).toLongLong();
        }
    }
    return -1;
}

qint64 domReadyMs(const LoopbackServer &server)
{
    return beaconMs(server, "/dom-ready?");
}

// Resident memory of this process and every process below it, in kB.
qint64 processTreeRssKb()
{
    QHash<qint64, qint64> parentOf;
    QHash<qint64, qint64> rssOf;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &pidText : pids) {
        bool ok = false;
        const qint64 pid = pidText.toLongLong(&ok);
        if (!ok) {
            continue;
        }
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QList<QByteArray> lines = status.readAll().split('\n');
        for (const QByteArray &line : lines) {
            if (line.startsWith("PPid:")) {
                parentOf.insert(pid, line.mid(5).trimmed().toLongLong());
            } else if (line.startsWith("VmRSS:")) {
                rssOf.insert(pid, line.mid(6).trimmed().split(' ').value(0).toLongLong());
            }
        }
    }
    const qint64 self = QCoreApplication::applicationPid();
    qint64 total = 0;
    for (auto it = rssOf.constBegin(); it != rssOf.constEnd(); ++it) {
        for (qint64 p = it.key(); p > 1; p = parentOf.value(p, 0)) {
            if (p == self) {
                total += it.value();
                break;
            }
        }
    }
    return total;
}

qint64 selfRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return 0;
}

// True once count titles are painted: the list's batch has reached its text.
bool painted(const SearchWindow &window, int count)
{
    const auto *editor = window.memo->findChild<QPlainTextEdit *>();
    return window.memo->lineCount() == count && editor->document()->blockCount() >= count;
}

// Waits, polling tightly, until count titles are painted; returns the moment in wall-clock ms.
qint64 paintedAt(const SearchWindow &window, int count, const char *what)
{
    if (!waitFor([&] { return painted(window, count); })) {
        qFatal("%s: the list was not shown (%d lines, activity '%s')", what, window.memo->lineCount(),
               qPrintable(window.activity()));
    }
    return QDateTime::currentMSecsSinceEpoch();
}

struct Harvest
{
    double fromFirstRead;       // the figure: the search's first read of the links to the whole list painted
    double fromClick;           // what the seller waits: the click to the whole list painted
    double parseAfterFirstRead; // DOM content loaded less the first read: the parse the figure counts
};

// One search of a page of links links.
Harvest harvest(int links)
{
    LoopbackServer server;
    server.setPage("/search", itemLinksPage(links, links, DomReadyBeacon));
    SearchWindow window(server.host());
    qint64 firstRead = -1;
    QObject::connect(window.session, &SearchSession::linksReadStarted, window.form, [&] {
        if (firstRead < 0) {
            firstRead = QDateTime::currentMSecsSinceEpoch();
        }
    });
    const qint64 clicked = QDateTime::currentMSecsSinceEpoch();
    window.search(QStringLiteral("bench"));
    const qint64 shown = paintedAt(window, links, "harvest");
    waitFor([&] { return window.activity() == finishedText(); });
    return {double(shown - firstRead), double(shown - clicked), double(domReadyMs(server) - firstRead)};
}

double harvestMs(int links)
{
    return harvest(links).fromFirstRead;
}

// Runs one all-pairs script call on a plain page of a browser of its own (the program's driver
// not in the way) and returns its duration: as soon as the DOM is parsed, or once the page has
// loaded.
double floorMs(int links, bool atDomReady)
{
    LoopbackServer server;
    server.setPage("/search", itemLinksPage(links, links));
    ChromiumProcess chromium;
    chromium.start();
    if (!waitFor([&] { return chromium.state() != ChromiumProcess::State::Starting; }) ||
        chromium.state() != ChromiumProcess::State::Running) {
        qFatal("floor: %s", qPrintable(chromium.problemLogText()));
    }
    CdpPipe &pipe = *chromium.pipe();
    QString session;
    pipe.send(QStringLiteral("Target.getTargets"), {}, {}, [&](const CdpReply &reply) {
        for (const QJsonValue &target : reply.result.value(QStringLiteral("targetInfos")).toArray()) {
            if (target[QStringLiteral("type")].toString() == u"page") {
                pipe.send(QStringLiteral("Target.attachToTarget"),
                          {{QStringLiteral("targetId"), target[QStringLiteral("targetId")]},
                           {QStringLiteral("flatten"), true}},
                          {}, [&](const CdpReply &attached) {
                              session = attached.result.value(QStringLiteral("sessionId")).toString();
                          });
                return;
            }
        }
    });
    if (!waitFor([&] { return !session.isEmpty(); })) {
        qFatal("floor: no page to attach to");
    }
    bool enabled = false;
    pipe.send(QStringLiteral("Page.enable"), {}, session, [&](const CdpReply &) { enabled = true; });
    waitFor([&] { return enabled; });

    double elapsedMs = -1;
    QElapsedTimer timer;
    // The start page's events may come too: only a call that finds links counts.
    const QString moment =
        atDomReady ? QStringLiteral("Page.domContentEventFired") : QStringLiteral("Page.loadEventFired");
    // Ends the watch before the locals it uses.
    QObject watch;
    QObject::connect(
        &pipe, &CdpPipe::event, &watch, [&](const QString &method, const QJsonObject &, const QString &from) {
            if (method != moment || from != session || elapsedMs >= 0) {
                return;
            }
            timer.start();
            pipe.send(
                QStringLiteral("Runtime.evaluate"),
                {{QStringLiteral("expression"), QStringLiteral("Array.prototype.map.call(document.links, function "
                                                               "(a) { return [a.href, a.innerText]; })")},
                 {QStringLiteral("returnByValue"), true}},
                session, [&](const CdpReply &reply) {
                    const QJsonArray pairs =
                        reply.result.value(QStringLiteral("result"))[QStringLiteral("value")].toArray();
                    if (!pairs.isEmpty()) {
                        elapsedMs = double(timer.nsecsElapsed()) / 1e6;
                    }
                });
        });
    pipe.send(QStringLiteral("Page.navigate"),
              {{QStringLiteral("url"), QString::fromLatin1(server.baseUrl() + "/search")}}, session);
    if (!waitFor([&] { return elapsedMs >= 0; })) {
        qFatal("floor call did not answer");
    }
    chromium.close();
    waitFor([&] { return chromium.state() != ChromiumProcess::State::Running; }, 10000);
    return elapsedMs;
}

struct Shown
{
    double vsDomReady; // click to every title painted, against click to DOM content loaded
    double ms;         // click to every title painted
};

// Click to every title painted against click to DOM content loaded; warm: after one search in the
// same window, as a seller's second search is.
Shown shownVsDomReady(bool warm)
{
    LoopbackServer server;
    server.setPage("/search", itemLinksPage(1000, 1000, DomReadyBeacon + "<img src='/never.png'>"));
    server.setPage("/never.png", LoopbackServer::Page{"", "image/png", 200, LoopbackServer::Behaviour::StallHeaders});
    SearchWindow window(server.host());
    const auto searchOnce = [&] {
        server.clearRequests();
        window.status->setPanelText(StatusPanels::ActivityPanel, QString());
        const qint64 clicked = QDateTime::currentMSecsSinceEpoch();
        window.search(QStringLiteral("bench"));
        const qint64 shown = paintedAt(window, 1000, "page with stalled images");
        if (!waitFor([&] { return window.activity() == finishedText() && domReadyMs(server) > 0; })) {
            qFatal("search on a page with stalled images did not finish");
        }
        return Shown{double(shown - clicked) / double(std::max<qint64>(1, domReadyMs(server) - clicked)),
                     double(shown - clicked)};
    };
    if (warm) {
        searchOnce();
        waitFor([] { return false; }, 300);
    }
    return searchOnce();
}

struct DrawnFigures
{
    double shownVsDrawn;
    double doneVsSettled;
};

// On today's page: click to every title painted against click to the cards drawn, and click to
// "查询完毕..." against click to the page's last drawing plus the settle time.
DrawnFigures drawnFigures()
{
    LoopbackServer server;
    const QList<ResultCard> cards = plainCards(48);
    serveSearchSite(server, nullptr, WallFixture::None, cards, 500);
    SearchWindow window(server.host());
    const qint64 clicked = QDateTime::currentMSecsSinceEpoch();
    window.search(QStringLiteral("bench"));
    const qint64 shown = paintedAt(window, int(cards.size()), "script-drawn page");
    if (!waitFor([&] { return window.activity() == finishedText() && beaconMs(server, "/drawn?") > 0; })) {
        qFatal("search on a script-drawn page did not finish");
    }
    const qint64 done = QDateTime::currentMSecsSinceEpoch();
    const qint64 drawn = beaconMs(server, "/drawn?");
    return {double(shown - clicked) / double(std::max<qint64>(1, drawn - clicked)),
            double(done - clicked) / double(std::max<qint64>(1, drawn + SearchSession::SettleMs - clicked))};
}

// Click to the end of a search of pages result pages, each of 48 cards of its own.
double pagedSearchMs(SearchWindow &window, int pages)
{
    widgetNamed<QSpinBox>(window.form, "pagesSpinBox")->setValue(pages);
    const QElapsedTimer clicked = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    window.search(QStringLiteral("bench"));
    if (!waitFor([&] { return !window.session->Busy() && window.activity().startsWith(finishedText()); }, 60000)) {
        qFatal("a search of %d pages did not finish: '%s'", pages, qPrintable(window.activity()));
    }
    return double(clicked.elapsed());
}

double pageOverheadVsLoad()
{
    LoopbackServer server;
    const QByteArray shell = shellPage(100);
    server.setPage("/search", shell);
    server.setPage("/drawn", LoopbackServer::Page{"", "image/gif", 204});
    server.setHandler("/api/results", [](const LoopbackServer::Request &request) {
        const int page = qMax(
            1, QUrlQuery(QUrl(QString::fromLatin1(request.target))).queryItemValue(QStringLiteral("page")).toInt());
        QList<ResultCard> cards;
        for (int i = 0; i < 48; ++i) {
            cards.append({QStringLiteral("宁夏中宁枸杞子 第%1页第%2号 特级 头茬 500g").arg(page).arg(i),
                          QStringLiteral("枸杞店%1").arg(i)});
        }
        return LoopbackServer::Page{cardsJson(cards), "application/json"};
    });
    SearchWindow window(server.host());
    pagedSearchMs(window, 1);
    double onePage = 0;
    for (int i = 0; i < 3; ++i) {
        onePage += pagedSearchMs(window, 1);
    }
    const double threePages = pagedSearchMs(window, 3) - 2 * double(SearchPaging::PagePauseMs);
    return threePages / onePage;
}

// The renderer's heap swings with its garbage collector: let it idle, then take the median of a few samples.
qint64 settledTreeRssKb()
{
    QList<double> samples;
    waitFor([] { return false; }, 1000);
    for (int i = 0; i < 5; ++i) {
        samples.append(double(processTreeRssKb()));
        waitFor([] { return false; }, 200);
    }
    return qint64(median(samples));
}

double rssGrowthPct()
{
    LoopbackServer server;
    server.setPage("/search", itemLinksPage(1000, 1000));
    SearchWindow window(server.host());
    qint64 afterFifth = 0;
    qint64 selfAfterFifth = 0;
    for (int i = 1; i <= 100; ++i) {
        server.clearRequests();
        window.search(QStringLiteral("bench %1").arg(i));
        if (!waitFor([&] {
                return !server.requests().isEmpty() && window.activity() == finishedText() &&
                       window.memo->lineCount() == 1000;
            })) {
            qFatal("search %d did not finish: %d requests, activity '%s', %d lines", i, int(server.requests().size()),
                   qPrintable(window.activity()), window.memo->lineCount());
        }
        window.status->setPanelText(StatusPanels::ActivityPanel, QString());
        if (i == 5) {
            afterFifth = settledTreeRssKb();
            selfAfterFifth = selfRssKb();
        }
    }
    const qint64 afterHundredth = settledTreeRssKb();
    std::printf("rss_after_5th_kb: %lld\nrss_after_100th_kb: %lld\n", afterFifth, afterHundredth);
    // The program's own process, without the renderer's collector swings.
    std::printf("rss_self_growth_100_searches_pct: %.1f\n",
                100.0 * double(selfRssKb() - selfAfterFifth) / double(selfAfterFifth));
    return 100.0 * double(afterHundredth - afterFifth) / double(afterFifth);
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    prepareApplication();
    // "harvest" times the reading figures alone, for work on the reading.
    if (app.arguments().contains(QStringLiteral("harvest"))) {
        QList<double> floor10k, harvest1k, harvest10k, click10k, parse10k;
        for (int run = 0; run < Runs; ++run) {
            harvest1k.append(harvestMs(1000));
            const Harvest large = harvest(10000);
            harvest10k.append(large.fromFirstRead);
            click10k.append(large.fromClick);
            parse10k.append(large.parseAfterFirstRead);
            floor10k.append(floorMs(10000, true));
            std::printf("run %d: harvest_1k_ms %.0f harvest_10k_ms %.0f floor_10k_ms %.0f click_to_list_10k_ms %.0f "
                        "parse_after_first_read_10k_ms %.0f\n",
                        run + 1, harvest1k.last(), harvest10k.last(), floor10k.last(), click10k.last(),
                        parse10k.last());
            std::fflush(stdout);
        }
        std::printf("click_to_list_10k_ms: %.0f\nparse_after_first_read_10k_ms: %.0f\n", median(click10k),
                    median(parse10k));
        std::printf("harvest_10k_vs_floor: %.2f\ngrowth_1k_to_10k: %.2f\n", median(harvest10k) / median(floor10k),
                    median(harvest10k) / median(harvest1k));
        return 0;
    }
    QList<double> floor10k, settledFloor10k, harvest1k, harvest10k, shownRatio, laterShownRatio, shown1k, laterShown1k,
        drawnRatio, settledRatio, pageOverhead;
    for (int run = 0; run < Runs; ++run) {
        harvest1k.append(harvestMs(1000));
        harvest10k.append(harvestMs(10000));
        floor10k.append(floorMs(10000, true));
        settledFloor10k.append(floorMs(10000, false));
        const Shown first = shownVsDomReady(false);
        const Shown later = shownVsDomReady(true);
        shownRatio.append(first.vsDomReady);
        laterShownRatio.append(later.vsDomReady);
        shown1k.append(first.ms);
        laterShown1k.append(later.ms);
        const DrawnFigures drawn = drawnFigures();
        drawnRatio.append(drawn.shownVsDrawn);
        settledRatio.append(drawn.doneVsSettled);
        pageOverhead.append(pageOverheadVsLoad());
        std::printf("run %d: harvest_1k_ms %.0f harvest_10k_ms %.0f floor_10k_ms %.0f settled_floor_10k_ms %.0f "
                    "shown_vs_dom_ready %.2f (a later search %.2f) shown_vs_drawn %.2f done_vs_settled %.2f "
                    "page_overhead_vs_load %.2f\n",
                    run + 1, harvest1k.last(), harvest10k.last(), floor10k.last(), settledFloor10k.last(),
                    shownRatio.last(), laterShownRatio.last(), drawnRatio.last(), settledRatio.last(),
                    pageOverhead.last());
        std::fflush(stdout);
    }
    const double rss = rssGrowthPct();

    std::printf("harvest_1k_ms: %.0f\nharvest_10k_ms: %.0f\nfloor_10k_ms: %.0f\nsettled_floor_10k_ms: %.0f\n",
                median(harvest1k), median(harvest10k), median(floor10k), median(settledFloor10k));
    std::printf("shown_1k_ms: %.0f\nshown_1k_later_search_ms: %.0f\n", median(shown1k), median(laterShown1k));
    std::printf("shown_vs_dom_ready_later_search: %.2f\n", median(laterShownRatio));
    std::printf("harvest_10k_vs_settled_floor: %.2f\n", median(harvest10k) / median(settledFloor10k));
    std::printf("harvest_10k_vs_floor: %.2f\n", median(harvest10k) / median(floor10k));
    std::printf("growth_1k_to_10k: %.2f\n", median(harvest10k) / median(harvest1k));
    std::printf("shown_vs_dom_ready: %.2f\n", median(shownRatio));
    std::printf("shown_vs_drawn: %.2f\n", median(drawnRatio));
    std::printf("done_vs_settled: %.2f\n", median(settledRatio));
    std::printf("page_overhead_vs_load: %.2f\n", median(pageOverhead));
    std::printf("rss_growth_100_searches_pct: %.1f\n", rss);
    return 0;
}
