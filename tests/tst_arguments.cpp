// The program takes no arguments: options of Qt and of its web engine given on its command line
// take no effect. Runs the built program itself.
#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

class TestArguments : public QObject
{
    Q_OBJECT

private slots:
    void optionsTakeNoEffect();
};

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
    // Qt's own option, then the engine's, which follow "--webEngineArgs".
    const QStringList options{QStringLiteral("-stylesheet"), sheet, QStringLiteral("--webEngineArgs"),
                              QStringLiteral("--remote-debugging-port=%1").arg(port)};
    program.start(QStringLiteral(KORVELA_PROGRAM), options);
    QVERIFY(program.waitForStarted(10000));

    // The engine starts with the window; give it the time to open the port it was asked for.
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

QTEST_GUILESS_MAIN(TestArguments)
#include "tst_arguments.moc"
