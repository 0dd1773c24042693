// The browser drivers side by side: prints figures, judges nothing. Pages come from a loopback
// server. Run without arguments, it runs itself once per driver and round, alternating, so that
// each driver's processes are measured alone, and prints the medians:
//   start_to_first_page_ms   a new driver to the end of its first (small) page's load
//   load_10k_ms              a 10,000-link page opened to its load's end
//   read_10k_ms              the first read of that page's links, whole
//   reread_10k_ms            the next read, nothing changed since
//   pss_mib                  proportional memory of this process and every process below it, the
//                            10,000-link page loaded
// and, for each figure, chromium's against Qt WebEngine's (…_chromium_vs_qt).
#include "chromiumbrowser.h"
#include "fixturepages.h"
#include "loopbackserver.h"
#include "testsupport.h"
#include "webbrowser.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {
constexpr int Rounds = 5;
const char *const Figures[] = {"start_to_first_page_ms", "load_10k_ms", "read_10k_ms", "reread_10k_ms", "pss_mib"};

class Listener final : public PageEvents
{
public:
    int ends = 0;
    int reads = 0;
    int lastLinks = -1;
    void loadStarted(const LoadStart &) override {}
    void loadEnded(const LoadEnd &) override { ++ends; }
    void addressChanged(const QUrl &) override {}
    void documentCreated(const QString &) override {}
    void documentReady(const QString &) override {}
    void linksChanged(const QString &) override {}
    void linksRead(quint64, const std::optional<LinkSnapshot> &snapshot) override
    {
        ++reads;
        lastLinks = snapshot ? int(snapshot->links.size()) : -1;
    }
    void errorPageShown(const QUrl &) override {}
    void verificationFrameSeen(const QUrl &) override {}
    void rendererGone() override {}
    void newWindowRefused(const QUrl &) override {}
};

// Proportional memory of this process and every process below it, in kB.
qint64 processTreePssKb()
{
    QHash<qint64, qint64> parentOf;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &pidText : pids) {
        bool ok = false;
        const qint64 pid = pidText.toLongLong(&ok);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (ok && stat.open(QIODevice::ReadOnly)) {
            // The parent is the second field after the command's closing parenthesis.
            const QByteArray text = stat.readAll();
            parentOf.insert(pid, text.mid(text.lastIndexOf(')') + 2).split(' ').value(1).toLongLong());
        }
    }
    const qint64 self = QCoreApplication::applicationPid();
    qint64 total = 0;
    for (auto it = parentOf.constBegin(); it != parentOf.constEnd(); ++it) {
        bool below = false;
        for (qint64 p = it.key(); p > 1 && !below; p = parentOf.value(p, 0)) {
            below = p == self;
        }
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(it.key()));
        if (!below || !rollup.open(QIODevice::ReadOnly)) {
            continue;
        }
        for (const QByteArray &line : rollup.readAll().split('\n')) {
            if (line.startsWith("Pss:")) {
                total += line.mid(4).trimmed().split(' ').value(0).toLongLong();
            }
        }
    }
    return total;
}

// One round of one driver: its figures as "name: value" lines.
int runOnce(const QString &kind)
{
    LoopbackServer server;
    server.setPage("/first", R"(<!DOCTYPE html><html><body><a href="item.htm?id=1">宝贝</a></body></html>)");
    server.setPage("/links", itemLinksPage(10000, 10000));
    Listener listener;
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<SearchBrowser> browser;
    if (kind == u"qt") {
        auto web = std::make_unique<WebBrowser>();
        web->resize(800, 600);
        web->show();
        browser = std::move(web);
    } else {
        auto chromium = std::make_unique<ChromiumBrowser>();
        chromium->start();
        browser = std::move(chromium);
    }
    browser->setEvents(&listener);
    browser->open(1, QString::fromLatin1(server.baseUrl() + "/first"));
    if (!waitUntil([&] { return listener.ends == 1; }, 60000)) {
        std::fprintf(stderr, "%s: the first page never loaded\n", qPrintable(kind));
        return 1;
    }
    std::printf("start_to_first_page_ms: %lld\n", timer.elapsed());

    timer.restart();
    browser->open(2, QString::fromLatin1(server.baseUrl() + "/links"));
    if (!waitUntil([&] { return listener.ends == 2; }, 120000)) {
        std::fprintf(stderr, "%s: the 10,000-link page never loaded\n", qPrintable(kind));
        return 1;
    }
    std::printf("load_10k_ms: %lld\n", timer.elapsed());
    for (const char *figure : {"read_10k_ms", "reread_10k_ms"}) {
        const int reads = listener.reads;
        timer.restart();
        browser->readLinks(quint64(reads + 1));
        waitUntil([&] { return listener.reads > reads; }, 120000);
        if (listener.lastLinks < 10000) {
            std::fprintf(stderr, "%s: read %d links\n", qPrintable(kind), listener.lastLinks);
            return 1;
        }
        std::printf("%s: %lld\n", figure, timer.elapsed());
    }
    std::printf("pss_mib: %lld\n", processTreePssKb() / 1024);
    browser->setEvents(nullptr);
    return 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() > 1) {
        return runOnce(arguments.at(1));
    }
    std::map<QString, std::map<QString, std::vector<double>>> figures;
    for (int round = 0; round < Rounds; ++round) {
        for (const char *driver : {"qt", "chromium"}) {
            QProcess run;
            run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            run.start(app.applicationFilePath(), {QString::fromLatin1(driver)});
            if (!run.waitForFinished(300000) || run.exitCode() != 0) {
                std::fprintf(stderr, "%s: round %d failed\n", driver, round + 1);
                return 1;
            }
            for (const QByteArray &line : run.readAllStandardOutput().split('\n')) {
                const int colon = line.indexOf(':');
                if (colon > 0) {
                    figures[QString::fromLatin1(driver)][QString::fromLatin1(line.left(colon))].push_back(
                        line.mid(colon + 1).trimmed().toDouble());
                }
            }
        }
    }
    std::printf("rounds: %d, alternating\n", Rounds);
    for (const char *figure : Figures) {
        const QString name = QString::fromLatin1(figure);
        const double qt = median(figures[QStringLiteral("qt")][name]);
        const double chromium = median(figures[QStringLiteral("chromium")][name]);
        std::printf("%s: qt %.0f chromium %.0f\n", figure, qt, chromium);
        std::printf("%s_chromium_vs_qt: %.2f\n", figure, qt > 0 ? chromium / qt : 0.0);
    }
    return 0;
}
