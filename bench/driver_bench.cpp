// The browser driver's costs: prints figures, judges nothing. Pages come from a loopback server.
// Run without arguments, it runs itself once per round, so that each round's browser starts cold
// and its processes are measured alone, and prints the medians:
//   start_to_first_page_ms   a new browser to the end of its first (small) page's load
//   load_10k_ms              a 10,000-link page opened to its load's end
//   read_10k_ms              the first read of that page's links, whole
//   reread_10k_ms            the next read, nothing changed since
//   pss_mib                  proportional memory of this process and every process below it (and
//                            chromium's crash handlers, which leave that tree), the
//                            10,000-link page loaded
//   uss_mib                  the same processes' memory that no other process maps: unlike PSS it
//                            does not fall when other programs on the machine share the libraries
//   processes                how many processes that tree holds
// KORVELA_BENCH_PROCESSES=1 prints each process's kind and memory on stderr.
#include "chromiumbrowser.h"
#include "fixturepages.h"
#include "loopbackserver.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

namespace {
constexpr int Rounds = 5;
const char *const Figures[] = {
    "start_to_first_page_ms", "load_10k_ms", "read_10k_ms", "reread_10k_ms", "pss_mib", "uss_mib", "processes"};

class Listener final : public PageEvents
{
public:
    int ends = 0;
    int reads = 0;
    int lastLinks = -1;
    std::function<void()> woken;
    void loadStarted(const LoadStart &) override {}
    void loadEnded(const LoadEnd &) override
    {
        ++ends;
        wake();
    }
    void addressChanged(const QUrl &) override {}
    void documentCreated(const QString &) override {}
    void documentReady(const QString &) override {}
    void linksChanged(const QString &) override {}
    void linksRead(quint64, const std::optional<LinkSnapshot> &snapshot) override
    {
        ++reads;
        lastLinks = snapshot ? int(snapshot->links.size()) : -1;
        wake();
    }
    void errorPageShown(const QUrl &) override {}
    void verificationFrameSeen(const QUrl &) override {}
    void rendererGone() override {}
    void newWindowRefused(const QUrl &) override {}

private:
    void wake()
    {
        if (woken) {
            woken();
        }
    }
};

// Runs the event loop until condition holds, looked at whenever the listener is told something.
// Polling with pauses (waitUntil's 10 ms) would count the pauses: a large reply crosses the pipe in
// pieces of the pipe's size, each read only after the next pause, which the program never makes.
bool waitFor(Listener &listener, const std::function<bool()> &condition, int timeoutMs)
{
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    listener.woken = [&] {
        if (condition()) {
            loop.quit();
        }
    };
    if (!condition()) {
        limit.start(timeoutMs);
        loop.exec();
    }
    listener.woken = nullptr;
    return condition();
}

// One process of the tree: its kind (chromium's --type and the switches that tell its job, or the
// program's name) and its memory in kB.
struct ProcessMemory
{
    qint64 pid = 0;
    QString kind;
    qint64 pssKb = 0;
    // Pages no other process maps (Private_Clean + Private_Dirty).
    qint64 ussKb = 0;
};

// A process's command line as words; chromium's helpers rewrite theirs as one text, spaces apart.
QList<QByteArray> commandLineOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return file.open(QIODevice::ReadOnly) ? file.readAll().replace('\0', ' ').split(' ') : QList<QByteArray>();
}

QString kindOf(const QList<QByteArray> &words)
{
    QStringList kind{QString::fromLocal8Bit(words.value(0).mid(words.value(0).lastIndexOf('/') + 1))};
    for (const QByteArray &word : words) {
        for (const char *telling : {"--type=", "--utility-sub-type=", "--top-chrome-webui", "--extension-process"}) {
            if (word.startsWith(telling)) {
                kind << QString::fromLocal8Bit(word.mid(2));
            }
        }
    }
    return kind.join(u' ');
}

ProcessMemory memoryOf(qint64 pid, const QList<QByteArray> &words)
{
    ProcessMemory process{pid, kindOf(words), 0, 0};
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly)) {
        return process;
    }
    for (const QByteArray &line : rollup.readAll().split('\n')) {
        const qint64 kb = line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLongLong();
        if (line.startsWith("Pss:")) {
            process.pssKb += kb;
        } else if (line.startsWith("Private_Clean:") || line.startsWith("Private_Dirty:")) {
            process.ussKb += kb;
        }
    }
    return process;
}

// This process, every process below it, and the processes that left that tree but name its
// browser's profile folder (chromium's crash handlers detach themselves).
std::vector<ProcessMemory> processTree()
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
    QHash<qint64, QList<QByteArray>> commandLines;
    QList<QByteArray> profiles;
    for (auto it = parentOf.constBegin(); it != parentOf.constEnd(); ++it) {
        const QList<QByteArray> words = commandLineOf(it.key());
        bool below = false;
        for (qint64 p = it.key(); p > 1 && !below; p = parentOf.value(p, 0)) {
            below = p == self;
        }
        if (below) {
            for (const QByteArray &word : words) {
                if (word.startsWith("--user-data-dir=")) {
                    const QByteArray folder = word.mid(int(qstrlen("--user-data-dir=")));
                    profiles << folder.left(folder.lastIndexOf('/'));
                }
            }
        }
        commandLines.insert(below ? it.key() : -it.key(), words);
    }
    std::vector<ProcessMemory> tree;
    for (auto it = commandLines.constBegin(); it != commandLines.constEnd(); ++it) {
        const bool detached = it.key() < 0 && std::any_of(profiles.cbegin(), profiles.cend(), [&](const QByteArray &p) {
                                  return !p.isEmpty() && it.value().join(' ').contains(p);
                              });
        if (it.key() > 0 || detached) {
            tree.push_back(memoryOf(std::abs(it.key()), it.value()));
        }
    }
    std::sort(tree.begin(), tree.end(), [](const auto &a, const auto &b) { return a.pid < b.pid; });
    return tree;
}

// One round: its figures as "name: value" lines.
int runOnce()
{
    LoopbackServer server;
    server.setPage("/first", R"(<!DOCTYPE html><html><body><a href="item.htm?id=1">宝贝</a></body></html>)");
    server.setPage("/links", itemLinksPage(10000, 10000));
    Listener listener;
    QElapsedTimer timer;
    timer.start();
    ChromiumBrowser chromium;
    chromium.start();
    SearchBrowser *browser = &chromium;
    browser->setEvents(&listener);
    browser->open(1, QString::fromLatin1(server.baseUrl() + "/first"));
    if (!waitFor(
            listener, [&] { return listener.ends == 1; }, 60000)) {
        std::fprintf(stderr, "the first page never loaded: %s\n", qPrintable(chromium.process().problemLogText()));
        return 1;
    }
    std::printf("start_to_first_page_ms: %lld\n", timer.elapsed());

    timer.restart();
    browser->open(2, QString::fromLatin1(server.baseUrl() + "/links"));
    if (!waitFor(
            listener, [&] { return listener.ends == 2; }, 120000)) {
        std::fprintf(stderr, "the 10,000-link page never loaded\n");
        return 1;
    }
    std::printf("load_10k_ms: %lld\n", timer.elapsed());
    for (const char *figure : {"read_10k_ms", "reread_10k_ms"}) {
        const int reads = listener.reads;
        timer.restart();
        browser->readLinks(quint64(reads + 1));
        waitFor(
            listener, [&] { return listener.reads > reads; }, 120000);
        if (listener.lastLinks < 10000) {
            std::fprintf(stderr, "read %d links\n", listener.lastLinks);
            return 1;
        }
        std::printf("%s: %lld\n", figure, timer.elapsed());
    }
    const std::vector<ProcessMemory> tree = processTree();
    qint64 pss = 0;
    qint64 uss = 0;
    for (const ProcessMemory &process : tree) {
        pss += process.pssKb;
        uss += process.ussKb;
        if (qEnvironmentVariableIsSet("KORVELA_BENCH_PROCESSES")) {
            std::fprintf(stderr, "  pss %lld uss %lld kB: %s\n", static_cast<long long>(process.pssKb),
                         static_cast<long long>(process.ussKb), qPrintable(process.kind));
        }
    }
    std::printf("pss_mib: %lld\n", pss / 1024);
    std::printf("uss_mib: %lld\n", uss / 1024);
    std::printf("processes: %d\n", int(tree.size()));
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
    // The child's own round.
    const QString RoundArgument = QStringLiteral("round");
    if (app.arguments().contains(RoundArgument)) {
        return runOnce();
    }
    std::map<QString, std::vector<double>> figures;
    for (int round = 0; round < Rounds; ++round) {
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run.start(app.applicationFilePath(), {RoundArgument});
        if (!run.waitForFinished(300000) || run.exitCode() != 0) {
            std::fprintf(stderr, "round %d failed\n", round + 1);
            return 1;
        }
        for (const QByteArray &line : run.readAllStandardOutput().split('\n')) {
            const int colon = line.indexOf(':');
            if (colon > 0) {
                figures[QString::fromLatin1(line.left(colon))].push_back(line.mid(colon + 1).trimmed().toDouble());
            }
        }
    }
    std::printf("rounds: %d\n", Rounds);
    for (const char *figure : Figures) {
        std::printf("%s: %.0f\n", figure, median(figures[QString::fromLatin1(figure)]));
    }
    return 0;
}
