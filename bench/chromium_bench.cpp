// Chromium start-up benchmark: prints figures, judges nothing.
//   chromium_first_start_ms   start to Browser.getVersion answered, the first start of the run
//                             (the program's version asked once before it)
//   chromium_start_ms         the same for later starts of the same profile, median
#include "cdppipe.h"
#include "chromiumprocess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <algorithm>
#include <cstdio>

namespace {
constexpr int Runs = 7;

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// Milliseconds from start() to ready(), or a negative number when it did not start.
double timeStart(ChromiumProcess &chromium)
{
    QEventLoop loop;
    QObject::connect(&chromium, &ChromiumProcess::ready, &loop, &QEventLoop::quit);
    QObject::connect(&chromium, &ChromiumProcess::failed, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    chromium.start();
    loop.exec();
    const double ms = clock.nsecsElapsed() / 1e6;
    if (chromium.state() != ChromiumProcess::State::Running) {
        std::fprintf(stderr, "%s\n", qPrintable(chromium.problemLogText()));
        return -1;
    }
    QObject::connect(&chromium, &ChromiumProcess::gone, &loop, &QEventLoop::quit);
    chromium.close();
    loop.exec();
    return ms;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ChromiumProcess chromium;
    const double first = timeStart(chromium);
    if (first < 0) {
        return 1;
    }
    QList<double> later;
    for (int run = 1; run < Runs; ++run) {
        const double ms = timeStart(chromium);
        if (ms < 0) {
            return 1;
        }
        later.append(ms);
    }
    std::printf("chromium_first_start_ms: %.1f (%s)\n", first, qPrintable(chromium.product()));
    std::printf("chromium_start_ms: %.1f (median of %d)\n", median(later), int(later.size()));
    return 0;
}
