// The program takes no arguments: options of Qt and of a browser given on its command line take
// no effect; where it cannot start it says why in one line, it starts quietly, and ended by a
// signal it takes its browser and the browser's profile with it. Runs the built program itself.
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif

class TestArguments : public QObject
{
    Q_OBJECT

private slots:
    void optionsTakeNoEffect();
    void saysWhyItCannotStart_data();
    void saysWhyItCannotStart();
    void startsQuietly();
    void signalEndsItWithItsBrowser_data();
    void signalEndsItWithItsBrowser();
};

namespace {
// The program's environment: this one, with the given variables set (an empty value removes one).
QProcessEnvironment environmentWith(const QStringList &assignments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &assignment : assignments) {
        const qsizetype equals = assignment.indexOf(u'=');
        const QString name = assignment.left(equals);
        const QString value = assignment.mid(equals + 1);
        if (value.isEmpty()) {
            environment.remove(name);
        } else {
            environment.insert(name, value);
        }
    }
    return environment;
}
} // namespace

void TestArguments::optionsTakeNoEffect()
{
    // A free port for the remote-debugging option: any local process could drive the page there.
    quint16 port = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sheet = dir.filePath(QStringLiteral("evil.qss"));
    QFile file(sheet);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("QWidget { background: red; }");
    file.close();

    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    // Qt's own option, then a browser's, as Qt's own engine took them after "--webEngineArgs".
    const QStringList options{QStringLiteral("-stylesheet"), sheet, QStringLiteral("--webEngineArgs"),
                              QStringLiteral("--remote-debugging-port=%1").arg(port)};
    program.start(QStringLiteral(KORVELA_PROGRAM), options);
    QVERIFY(program.waitForStarted(10000));

    // The browser starts with the window; give it the time to open the port it was asked for.
    bool listening = false;
    for (int i = 0; i < 40 && !listening && program.state() == QProcess::Running; ++i) {
        QTest::qWait(200);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        listening = socket.waitForConnected(200);
    }
    const bool ran = program.state() == QProcess::Running;
    program.kill();
    program.waitForFinished(10000);
    const QByteArray output = program.readAll();

    QVERIFY2(ran, output.constData());
    QVERIFY2(!listening, "the remote-debugging option took effect");
    QVERIFY2(!output.contains("Remote debugging server started"), output.constData());
}

void TestArguments::saysWhyItCannotStart_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<bool>("asRoot");
    QTest::addColumn<QString>("line");

    // Chromium would end the program with its own words, after the window toolkit started.
    QTest::newRow("root") << QStringList{QStringLiteral("KORVELA_NO_SANDBOX=")} << true
                          << QStringLiteral("Korvela does not run as root");
    // Qt would abort with its advice to reinstall the program.
    QTest::newRow("no display") << QStringList{QStringLiteral("QT_QPA_PLATFORM="), QStringLiteral("DISPLAY="),
                                               QStringLiteral("WAYLAND_DISPLAY=")}
                                << false << QStringLiteral("no display was found");
    QTest::newRow("a display that is not there")
        << QStringList{QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("DISPLAY=:97531"),
                       QStringLiteral("WAYLAND_DISPLAY=")}
        << false << QStringLiteral("the display :97531 cannot be opened");
}

void TestArguments::saysWhyItCannotStart()
{
    QFETCH(QStringList, environment);
    QFETCH(bool, asRoot);
    QFETCH(QString, line);
#ifdef Q_OS_UNIX
    if (asRoot && geteuid() != 0) {
        QSKIP("only root sees the refusal to run as root");
    }
#endif
    QProcess program;
    program.setProcessEnvironment(environmentWith(environment));
    program.start(QStringLiteral(KORVELA_PROGRAM), {});
    QVERIFY(program.waitForFinished(30000));
    const QString output = QString::fromLocal8Bit(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    QVERIFY2(output.contains(line), qPrintable(output));
    QVERIFY2(!output.contains(u"Reinstalling"), qPrintable(output));
    QVERIFY2(!output.contains(u"--no-sandbox"), qPrintable(output));
}

void TestArguments::startsQuietly()
{
    // Asked to log, the program tells of its browser's start; unasked, three times as long passes
    // without a line.
    const auto run = [](const QStringList &environment, qint64 untilMs, bool untilOutput, QString *output) {
        QProcess program;
        program.setProcessEnvironment(environmentWith(environment));
        program.start(QStringLiteral(KORVELA_PROGRAM), {});
        if (!program.waitForStarted(10000)) {
            return qint64(-1);
        }
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < untilMs && program.state() == QProcess::Running &&
               !(untilOutput && !output->isEmpty())) {
            program.waitForReadyRead(100);
            *output += QString::fromLocal8Bit(program.readAllStandardError());
        }
        const qint64 took = program.state() == QProcess::Running ? clock.elapsed() : -1;
        program.kill();
        program.waitForFinished(10000);
        *output += QString::fromLocal8Bit(program.readAllStandardError());
        return took;
    };
    QString logged;
    const qint64 firstLineMs = run({QStringLiteral("KORVELA_LOG=1")}, 60000, true, &logged);
    QVERIFY2(firstLineMs >= 0 && !logged.isEmpty(), qPrintable(logged));
    QString quiet;
    QVERIFY2(run({}, std::max<qint64>(3 * firstLineMs, 3000), false, &quiet) >= 0, qPrintable(quiet));
    QVERIFY2(quiet.trimmed().isEmpty(), qPrintable(quiet));
}

void TestArguments::signalEndsItWithItsBrowser_data()
{
    QTest::addColumn<int>("signal");
    // The session's end, the terminal's Ctrl+C, the terminal closed.
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestArguments::signalEndsItWithItsBrowser()
{
#ifdef Q_OS_UNIX
    QFETCH(int, signal);
    // The browser's profile (the session's cookies among it) is made in the runtime folder.
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcess program;
    program.setProcessEnvironment(environmentWith({QStringLiteral("XDG_RUNTIME_DIR=") + runtime.path()}));
    program.start(QStringLiteral(KORVELA_PROGRAM), {});
    QVERIFY(program.waitForStarted(10000));
    const auto profiles = [&] {
        return QDir(runtime.path()).entryList({QStringLiteral("korvela-chromium-*")}, QDir::Dirs);
    };
    // The browser runs once its profile holds what it writes at its start.
    const auto browserRuns = [&] {
        const QStringList made = profiles();
        return !made.isEmpty() &&
               QFileInfo::exists(QDir(runtime.filePath(made.first())).filePath(QStringLiteral("browser/Local State")));
    };
    QTRY_VERIFY_WITH_TIMEOUT(browserRuns() || program.state() != QProcess::Running, 30000);
    QVERIFY2(program.state() == QProcess::Running, program.readAllStandardError().constData());
    const QString profile = runtime.filePath(profiles().first());
    QCOMPARE(::kill(pid_t(program.processId()), signal), 0);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY2(!QFileInfo::exists(profile), qPrintable(profile));
    // No browser process of that profile is left.
    QDirIterator processes(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (processes.hasNext()) {
        QFile commandLine(processes.next() + QStringLiteral("/cmdline"));
        if (commandLine.open(QIODevice::ReadOnly)) {
            QVERIFY2(!commandLine.readAll().contains(profile.toLocal8Bit()), qPrintable(commandLine.fileName()));
        }
    }
#else
    QSKIP("signals are Unix's");
#endif
}

QTEST_GUILESS_MAIN(TestArguments)
#include "tst_arguments.moc"
