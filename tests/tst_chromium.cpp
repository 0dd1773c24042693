// The installed chromium, started and spoken to over its pipe: a page evaluated in its session,
// a close, a kill, a missing or unfit program. HOME and the XDG folders point at empty folders;
// nothing may appear in them.
#include "cdppipe.h"
#include "chromiumprocess.h"
#include "emptyhome.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// A first start on a busy two-core machine can take seconds.
constexpr int WaitMs = 60000;

bool processExists(qint64 pid)
{
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

// A command's answer, waited for (a test may spin the event loop; the program never does).
CdpReply call(CdpPipe *pipe, const QString &method, const QJsonObject &params = {}, const QString &session = {})
{
    std::optional<CdpReply> answer;
    pipe->send(method, params, session, [&](const CdpReply &reply) { answer = reply; });
    QDeadlineTimer deadline(WaitMs);
    while (!answer && !deadline.hasExpired()) {
        QTest::qWait(5);
    }
    return answer.value_or(CdpReply{CdpReply::Outcome::Timeout, {}, 0, {}});
}

// The page's session, attached flat.
QString attachToPage(CdpPipe *pipe)
{
    const CdpReply targets = call(pipe, QStringLiteral("Target.getTargets"));
    for (const QJsonValue &target : targets.result.value(QStringLiteral("targetInfos")).toArray()) {
        if (target[QStringLiteral("type")].toString() == QLatin1String("page")) {
            const CdpReply attached = call(
                pipe, QStringLiteral("Target.attachToTarget"),
                {{QStringLiteral("targetId"), target[QStringLiteral("targetId")]}, {QStringLiteral("flatten"), true}});
            return attached.result.value(QStringLiteral("sessionId")).toString();
        }
    }
    return {};
}

QJsonValue evaluate(CdpPipe *pipe, const QString &session, const QString &expression)
{
    const CdpReply reply =
        call(pipe, QStringLiteral("Runtime.evaluate"),
             {{QStringLiteral("expression"), expression}, {QStringLiteral("returnByValue"), true}}, session);
    return reply.result[QStringLiteral("result")][QStringLiteral("value")];
}

// Running, or the problem that stopped it, as soon as either is known.
bool started(const ChromiumProcess &chromium)
{
    QDeadlineTimer deadline(WaitMs);
    while (chromium.state() == ChromiumProcess::State::Starting && !deadline.hasExpired()) {
        QTest::qWait(5);
    }
    if (chromium.state() != ChromiumProcess::State::Running) {
        qWarning("not running: %s", qPrintable(chromium.problemLogText()));
        return false;
    }
    return true;
}
} // namespace

class TestChromium : public QObject
{
    Q_OBJECT

public:
    explicit TestChromium(QString root) : m_root(std::move(root)) {}

private slots:
    void evaluateInThePageAndClose();
    void killedBrowserIsGone();
    void unfitProgram_data();
    void unfitProgram();

private:
    QString m_root;
};

void TestChromium::evaluateInThePageAndClose()
{
    auto chromium = std::make_unique<ChromiumProcess>();
    QVERIFY2(!chromium->program().isEmpty(), "chromium is not installed");
    QSignalSpy ready(chromium.get(), &ChromiumProcess::ready);
    QSignalSpy gone(chromium.get(), &ChromiumProcess::gone);
    ChromiumProcess::Options options;
    options.language = QStringLiteral("zh-CN");
    options.screenSize = QSize(1600, 900);
    chromium->start(options);
    QVERIFY(started(*chromium));
    QCOMPARE(ready.size(), 1);
    QVERIFY2(chromium->majorVersion() >= ChromiumProcess::MinimumMajorVersion, qPrintable(chromium->product()));
    QCOMPARE(chromium->arguments().contains(QStringLiteral("--no-sandbox")),
             geteuid() == 0 && qEnvironmentVariable("KORVELA_NO_SANDBOX") == QLatin1String("1"));

    // The profile: private, under the session's runtime folder, the password manager off.
    const QString profile = chromium->profilePath();
    QVERIFY2(profile.startsWith(QDir(m_root).filePath(QStringLiteral("XDG_RUNTIME_DIR/"))), qPrintable(profile));
    struct stat info
    {
    };
    QCOMPARE(::stat(QFile::encodeName(profile).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, 0700u);
    QFile preferences(QDir(profile).filePath(QStringLiteral("browser/Default/Preferences")));
    QVERIFY(preferences.open(QIODevice::ReadOnly));
    const QJsonObject written = QJsonDocument::fromJson(preferences.readAll()).object();
    QCOMPARE(written.value(QStringLiteral("credentials_enable_service")), QJsonValue(false));
    QCOMPARE(written[QStringLiteral("profile")][QStringLiteral("password_manager_enabled")], QJsonValue(false));

    CdpPipe *pipe = chromium->pipe();
    const QString session = attachToPage(pipe);
    QVERIFY(!session.isEmpty());
    QCOMPARE(evaluate(pipe, session, QStringLiteral("1+1")).toInt(), 2);
    // What a page sees of the browser: no headless mark, no automation, the language asked for.
    const QString userAgent = evaluate(pipe, session, QStringLiteral("navigator.userAgent")).toString();
    QVERIFY2(!userAgent.contains(QLatin1String("Headless")), qPrintable(userAgent));
    QVERIFY2(userAgent.contains(QStringLiteral("Chrome/%1.0.0.0").arg(chromium->majorVersion())),
             qPrintable(userAgent));
    QCOMPARE(evaluate(pipe, session, QStringLiteral("navigator.webdriver")), QJsonValue(false));
    QCOMPARE(evaluate(pipe, session, QStringLiteral("navigator.languages.join()")).toString(),
             QStringLiteral("zh-CN,zh"));
    QCOMPARE(evaluate(pipe, session, QStringLiteral("screen.width + 'x' + screen.height")).toString(),
             QStringLiteral("1600x900"));

    const qint64 pid = chromium->processId();
    QVERIFY(pid > 0);
    chromium->close();
    QTRY_COMPARE_WITH_TIMEOUT(gone.size(), 1, WaitMs);
    QCOMPARE(chromium->state(), ChromiumProcess::State::Gone);
    QTRY_VERIFY_WITH_TIMEOUT(!processExists(pid), WaitMs);
    QVERIFY(QDir(profile).exists());
    chromium.reset();
    QVERIFY(!QDir(profile).exists());
}

void TestChromium::killedBrowserIsGone()
{
    auto owner = std::make_unique<ChromiumProcess>();
    ChromiumProcess &chromium = *owner;
    QSignalSpy ready(&chromium, &ChromiumProcess::ready);
    QSignalSpy gone(&chromium, &ChromiumProcess::gone);
    chromium.start();
    QVERIFY(started(chromium));
    QCOMPARE(ready.size(), 1);
    CdpPipe *pipe = chromium.pipe();
    const QString session = attachToPage(pipe);
    QVERIFY(!session.isEmpty());

    // A command the browser would answer never: a promise that does not settle.
    std::optional<CdpReply> pending;
    bool answeredBeforeGone = false;
    connect(pipe, &CdpPipe::gone, this, [&] { answeredBeforeGone = pending.has_value(); });
    pipe->send(QStringLiteral("Runtime.evaluate"),
               {{QStringLiteral("expression"), QStringLiteral("new Promise(() => {})")},
                {QStringLiteral("awaitPromise"), true}},
               session, [&](const CdpReply &reply) { pending = reply; });
    const qint64 pid = chromium.processId();
    const QString profile = chromium.profilePath();
    QCOMPARE(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    QTRY_COMPARE_WITH_TIMEOUT(gone.size(), 1, WaitMs);
    QVERIFY(pending.has_value());
    QCOMPARE(pending->outcome, CdpReply::Outcome::Gone);
    QVERIFY(answeredBeforeGone);
    QCOMPARE(chromium.state(), ChromiumProcess::State::Gone);

    // Its helpers go with it: none is left to write into the profile once it was removed.
    owner.reset();
    QVERIFY(!QDir(profile).exists());
    QTRY_VERIFY_WITH_TIMEOUT(::kill(-static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH, WaitMs);
    QVERIFY(!QDir(profile).exists());
}

void TestChromium::unfitProgram_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<ChromiumProcess::Problem>("problem");
    QTest::addColumn<QString>("statusWords");

    QTest::newRow("missing") << QString() << ChromiumProcess::Problem::Missing << QStringLiteral("未找到");
    QTest::newRow("too old") << QStringLiteral("echo 'Chromium 100.0.4896.127 built on Debian'")
                             << ChromiumProcess::Problem::TooOld << QStringLiteral("100");
    QTest::newRow("no version") << QStringLiteral("echo hello") << ChromiumProcess::Problem::NotStarted
                                << QStringLiteral("无法启动");
    // Names a fine version, then ends at once instead of speaking on the pipe.
    QTest::newRow("exits at once") << QStringLiteral("echo 'Chromium 156.0.8078.159'; exit 0")
                                   << ChromiumProcess::Problem::NotStarted << QStringLiteral("无法启动");
}

void TestChromium::unfitProgram()
{
    QFETCH(QString, script);
    QFETCH(ChromiumProcess::Problem, problem);
    QFETCH(QString, statusWords);

    QTemporaryDir folder;
    QString program = folder.filePath(QStringLiteral("chromium"));
    if (!script.isEmpty()) {
        QFile file(program);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + script.toUtf8() + '\n');
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    ChromiumProcess chromium;
    chromium.setProgram(program);
    QSignalSpy failed(&chromium, &ChromiumProcess::failed);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("chromium")));
    chromium.start();
    QCOMPARE(failed.size(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, WaitMs);
    QCOMPARE(chromium.state(), ChromiumProcess::State::Failed);
    QCOMPARE(chromium.problem(), problem);
    QVERIFY2(chromium.problemText().contains(statusWords), qPrintable(chromium.problemText()));
    QVERIFY(!chromium.problemText().contains(u'\n'));
    QVERIFY(!chromium.problemLogText().isEmpty() && !chromium.problemLogText().contains(u'\n'));
    QTest::qWait(100);
    QCOMPARE(failed.size(), 1);
}

int main(int argc, char *argv[])
{
    // Every profile removed, and nothing of the browser's own under HOME.
    return EmptyHome::run([&](const QString &root) {
        QCoreApplication app(argc, argv);
        TestChromium test(root);
        return QTest::qExec(&test, argc, argv);
    });
}

#include "tst_chromium.moc"
