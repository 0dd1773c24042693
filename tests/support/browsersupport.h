#pragma once

// What the engine suites need of the browser beyond the program's own calls: a display of their
// own for the browser's window at a wall, and the page's own scripts, run as the user's work.
#include "cdppipe.h"
#include "chromiumbrowser.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QVariant>

#include <memory>

// An X display of the suite's own (Xvfb), so the browser's window at a wall opens on no desktop of
// the user's; the window toolkit stays offscreen. Without Xvfb, DISPLAY stays as it is.
class OwnDisplay
{
public:
    OwnDisplay()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) {
            return;
        }
        // Xvfb picks a free number and writes it to its output.
        m_server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                              QStringLiteral("1280x1024x24")});
        const QDeadlineTimer deadline(10000);
        while (!m_server.canReadLine() && m_server.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            m_server.waitForReadyRead(100);
        }
        const QByteArray number = m_server.readLine().trimmed();
        if (!number.isEmpty()) {
            qputenv("DISPLAY", QByteArray(":" + number));
        }
    }
    ~OwnDisplay()
    {
        m_server.terminate();
        m_server.waitForFinished(5000);
    }
    Q_DISABLE_COPY_MOVE(OwnDisplay)
    bool isRunning() const { return m_server.state() == QProcess::Running; }

private:
    QProcess m_server;
};

// Runs script in the page itself (its main world) and waits for its value; a gesture's script runs
// as the user's click would. Null when the page did not answer in time.
inline QVariant runInPage(ChromiumBrowser &browser, const QString &script, bool gesture = false, int timeoutMs = 10000)
{
    CdpPipe *pipe = browser.process().pipe();
    if (!pipe) {
        return {};
    }
    struct Answer
    {
        QVariant value;
        bool given = false;
    };
    // Kept by the reply too: one that comes after the wait finds it still there.
    const auto answer = std::make_shared<Answer>();
    pipe->send(
        QStringLiteral("Runtime.evaluate"),
        {{QStringLiteral("expression"), script},
         {QStringLiteral("returnByValue"), true},
         {QStringLiteral("awaitPromise"), true},
         {QStringLiteral("userGesture"), gesture}},
        browser.pageSession(),
        [answer](const CdpReply &reply) {
            answer->value =
                reply.result.value(QStringLiteral("result")).toObject().value(QStringLiteral("value")).toVariant();
            answer->given = true;
        },
        timeoutMs);
    const QDeadlineTimer deadline(timeoutMs + 1000);
    while (!answer->given && !deadline.hasExpired()) {
        QTest::qWait(5);
    }
    return answer->value;
}

// The processes that draw the browser's pages (every renderer but those of its own interface),
// found by their command lines: the browser tells no page's process.
inline QList<qint64> rendererPids(ChromiumBrowser &browser)
{
    const QByteArray profile = "--user-data-dir=" + QFile::encodeName(browser.process().profilePath());
    QList<qint64> pids;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (!entry.toLongLong() || !commandLine.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QByteArray arguments = commandLine.readAll();
        if (arguments.contains("--type=renderer") && !arguments.contains("--top-chrome-webui") &&
            arguments.contains(profile)) {
            pids.append(entry.toLongLong());
        }
    }
    return pids;
}
