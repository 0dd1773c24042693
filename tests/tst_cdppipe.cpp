// The DevTools pipe against a fake browser on a pair of sockets: framing, matching replies to
// commands, timeouts, and the end of the browser.
#include "cdpframes.h"
#include "cdppipe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTest>

#include <QScopeGuard>

#include <cerrno>
#include <csignal>
#include <memory>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr int WaitMs = 20000;

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// What Qt's own parser makes of one frame (its NUL left out): the message, or none.
QStringList parsedByQt(const QByteArray &frame)
{
    const QJsonDocument document = QJsonDocument::fromJson(frame.chopped(1));
    return document.isObject() ? QStringList{QString::fromUtf8(compact(document.object()))} : QStringList{};
}

// A reply whose value is a long text with escapes, as chromium writes a page's links: one JSON text
// inside the JSON of the reply. around goes before and after every link.
QByteArray longReply(const QByteArray &around, const QByteArray &key = "value")
{
    QByteArray text;
    for (int i = 0; i < 400; ++i) {
        text += around + "[\\\"http://127.0.0.1/item.htm?id=" + QByteArray::number(i) + "\\\",\\\"宝贝 \\\\ " +
                QByteArray::number(i) + "\\\"]" + around;
    }
    return "{\"id\":7,\"result\":{\"result\":{\"type\":\"string\",\"" + key + "\":\"" + text +
           "\"}},\"sessionId\":\"S\"}" + QByteArray(1, '\0');
}

// The browser's side: reads the commands as they come, writes whatever bytes a case needs.
class FakeBrowser
{
public:
    // The pipe's ends, to hand to CdpPipe::open().
    int pipeCommandFd = -1;
    int pipeReplyFd = -1;

    FakeBrowser()
    {
        int commands[2];
        int replies[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, commands) != 0 ||
            socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, replies) != 0) {
            qFatal("no socket pair");
        }
        pipeCommandFd = commands[0];
        m_commandFd = commands[1];
        pipeReplyFd = replies[0];
        m_replyFd = replies[1];
        fcntl(m_commandFd, F_SETFL, fcntl(m_commandFd, F_GETFL) | O_NONBLOCK);
        m_notifier = std::make_unique<QSocketNotifier>(m_commandFd, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readCommands(); });
    }
    ~FakeBrowser()
    {
        closeCommands();
        closeReplies();
    }

    QList<QJsonObject> commands;

    void write(const QByteArray &bytes)
    {
        QVERIFY(::write(m_replyFd, bytes.constData(), bytes.size()) == bytes.size());
    }
    void reply(const QJsonObject &command, const QJsonObject &result)
    {
        write(CdpFrameReader::frame(QJsonObject{{QStringLiteral("id"), command.value(QStringLiteral("id"))},
                                                {QStringLiteral("result"), result}}));
    }
    void closeCommands()
    {
        m_notifier.reset();
        if (m_commandFd >= 0) {
            ::close(m_commandFd);
            m_commandFd = -1;
        }
    }
    void closeReplies()
    {
        if (m_replyFd >= 0) {
            ::close(m_replyFd);
            m_replyFd = -1;
        }
    }

private:
    void readCommands()
    {
        char buffer[65536];
        ssize_t n;
        while ((n = ::read(m_commandFd, buffer, sizeof buffer)) > 0) {
            commands += m_reader.read(QByteArrayView(buffer, n));
        }
        if (n == 0) {
            m_notifier->setEnabled(false);
        }
    }

    int m_commandFd = -1;
    int m_replyFd = -1;
    CdpFrameReader m_reader;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

// Every answer a case got, in order.
struct Answers
{
    QList<CdpReply> replies;
    QStringList tags;

    CdpPipe::Reply collect(const QString &tag)
    {
        return [this, tag](const CdpReply &reply) {
            replies.append(reply);
            tags.append(tag);
        };
    }
};
} // namespace

class TestCdpPipe : public QObject
{
    Q_OBJECT

private slots:
    void framing_data();
    void framing();
    void repliesMatchTheirCommands();
    void framesCutAnywhereOnThePipe();
    void timeoutAnswersOnce();
    void endAnswersPendingAsGone_data();
    void endAnswersPendingAsGone();
    void commandToAClosedEnd();
    void pipeDeletedByAnAnswer();
    void largeCommandArrivesWhole();
    void closeAsksTheBrowser();
};

void TestCdpPipe::framing_data()
{
    QTest::addColumn<QList<QByteArray>>("reads");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("unfinished");

    const QByteArray a("{\"id\":1,\"result\":{}}\0", 21);
    const QByteArray b("{\"method\":\"Page.loadEventFired\",\"params\":{\"timestamp\":1.5}}\0", 60);
    const QStringList both{QStringLiteral("{\"id\":1,\"result\":{}}"),
                           QStringLiteral("{\"method\":\"Page.loadEventFired\",\"params\":{\"timestamp\":1.5}}")};
    const QByteArray ab = a + b;
    QList<QByteArray> byByte;
    for (char c : ab) {
        byByte.append(QByteArray(1, c));
    }
    const QByteArray chinese = QStringLiteral("{\"t\":\"查询\"}").toUtf8() + '\0';

    QTest::newRow("one message") << QList<QByteArray>{a} << both.mid(0, 1) << false;
    QTest::newRow("two in one read") << QList<QByteArray>{ab} << both << false;
    QTest::newRow("cut in the middle") << QList<QByteArray>{ab.left(30), ab.mid(30)} << both << false;
    QTest::newRow("cut before the NUL") << QList<QByteArray>{a.chopped(1), a.right(1) + b} << both << false;
    QTest::newRow("cut after the NUL") << QList<QByteArray>{a, b} << both << false;
    QTest::newRow("byte by byte") << byByte << both << false;
    QTest::newRow("cut inside a character") << QList<QByteArray>{chinese.left(8), chinese.mid(8)}
                                            << QStringList{QStringLiteral("{\"t\":\"查询\"}")} << false;
    QTest::newRow("malformed between two") << QList<QByteArray>{a + QByteArray("{\"id\":2,\0", 9) + b} << both << false;
    QTest::newRow("not an object") << QList<QByteArray>{QByteArray("[1,2]\0", 6) + a} << both.mid(0, 1) << false;
    QTest::newRow("empty frame") << QList<QByteArray>{QByteArray("\0", 1) + a} << both.mid(0, 1) << false;
    QTest::newRow("unfinished at the end") << QList<QByteArray>{a + b.left(10)} << both.mid(0, 1) << true;

    // Long texts with escapes are decoded apart from the rest of their message: the same message.
    const QByteArray links = longReply("");
    QTest::newRow("a long text with escapes") << QList<QByteArray>{links} << parsedByQt(links) << false;
    QTest::newRow("a long text cut into reads")
        << QList<QByteArray>{links.left(5000), links.mid(5000, 3), links.mid(5003)} << parsedByQt(links) << false;
    for (const auto &[name, around] : std::initializer_list<std::pair<const char *, QByteArray>>{
             {"every escape", "\\n\\t\\r\\b\\f\\/\\u00e9\\u5b9d\\ud83d\\ude00"},
             {"a lone surrogate", "\\ud83d"},
             {"a bad escape", "\\x"},
             {"a raw control character", "\t"},
             {"bytes that are not UTF-8", "\xff"},
         }) {
        const QByteArray frame = longReply(around);
        QTest::newRow(name) << QList<QByteArray>{frame} << parsedByQt(frame) << false;
    }
    // A short text of the message that reads as what stands in for the long one keeps its own value.
    QByteArray standIn = longReply("");
    standIn.replace("\"sessionId\":\"S\"", "\"sessionId\":\"\\u00000\"");
    QTest::newRow("a text that reads as the stand-in") << QList<QByteArray>{standIn} << parsedByQt(standIn) << false;
    const QByteArray longKey = longReply("", QByteArray("k\\\"").repeated(2000));
    QTest::newRow("a long key with escapes") << QList<QByteArray>{longKey} << parsedByQt(longKey) << false;
}

void TestCdpPipe::framing()
{
    QFETCH(QList<QByteArray>, reads);
    QFETCH(QStringList, messages);
    QFETCH(bool, unfinished);

    CdpFrameReader reader;
    QStringList got;
    for (const QByteArray &bytes : reads) {
        for (const QJsonObject &message : reader.read(bytes)) {
            got.append(QString::fromUtf8(compact(message)));
        }
    }
    QCOMPARE(got, messages);
    QCOMPARE(reader.pendingBytes() > 0, unfinished);
    QCOMPARE(reader.finish(), unfinished);
    QCOMPARE(reader.pendingBytes(), 0);
}

void TestCdpPipe::repliesMatchTheirCommands()
{
    FakeBrowser browser;
    CdpPipe pipe;
    pipe.open(browser.pipeCommandFd, browser.pipeReplyFd);
    Answers answers;
    const quint64 first = pipe.send(QStringLiteral("Browser.getVersion"), {}, {}, answers.collect(QStringLiteral("a")));
    const quint64 second =
        pipe.send(QStringLiteral("Runtime.evaluate"), {{QStringLiteral("expression"), QStringLiteral("1+1")}},
                  QStringLiteral("S1"), answers.collect(QStringLiteral("b")));
    pipe.send(QStringLiteral("Page.navigate"), {}, {}, answers.collect(QStringLiteral("c")));
    QVERIFY(first != second);
    QTRY_COMPARE_WITH_TIMEOUT(browser.commands.size(), 3, WaitMs);
    QCOMPARE(browser.commands.at(1).value(QStringLiteral("sessionId")).toString(), QStringLiteral("S1"));
    QCOMPARE(browser.commands.at(1).value(QStringLiteral("method")).toString(), QStringLiteral("Runtime.evaluate"));
    QCOMPARE(browser.commands.at(1)[QStringLiteral("params")][QStringLiteral("expression")].toString(),
             QStringLiteral("1+1"));
    QVERIFY(!browser.commands.at(0).contains(QStringLiteral("sessionId")));

    // Answered out of order, with a reply to no command and a second reply to one, in one write.
    const QJsonObject failure{
        {QStringLiteral("id"), browser.commands.at(2).value(QStringLiteral("id"))},
        {QStringLiteral("error"),
         QJsonObject{{QStringLiteral("code"), -32000}, {QStringLiteral("message"), QStringLiteral("no")}}}};
    browser.write(CdpFrameReader::frame(failure) +
                  CdpFrameReader::frame({{QStringLiteral("id"), 999}, {QStringLiteral("result"), QJsonObject{}}}));
    browser.reply(browser.commands.at(1), {{QStringLiteral("value"), 2}});
    browser.reply(browser.commands.at(0), {{QStringLiteral("product"), QStringLiteral("Chrome/156")}});
    browser.reply(browser.commands.at(0), {{QStringLiteral("product"), QStringLiteral("twice")}});
    QTRY_COMPARE_WITH_TIMEOUT(answers.tags,
                              (QStringList{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}), WaitMs);
    QCOMPARE(answers.replies.at(0).outcome, CdpReply::Outcome::Error);
    QCOMPARE(answers.replies.at(0).errorCode, -32000);
    QCOMPARE(answers.replies.at(0).errorMessage, QStringLiteral("no"));
    QCOMPARE(answers.replies.at(1).outcome, CdpReply::Outcome::Result);
    QCOMPARE(answers.replies.at(1).result.value(QStringLiteral("value")).toInt(), 2);
    QCOMPARE(answers.replies.at(2).result.value(QStringLiteral("product")).toString(), QStringLiteral("Chrome/156"));

    // Still in step: the next command is answered as usual, the stray replies changed nothing.
    pipe.send(QStringLiteral("Target.getTargets"), {}, {}, answers.collect(QStringLiteral("d")));
    QTRY_COMPARE_WITH_TIMEOUT(browser.commands.size(), 4, WaitMs);
    browser.reply(browser.commands.at(3), {});
    QTRY_COMPARE_WITH_TIMEOUT(answers.tags.size(), 4, WaitMs);
    QCOMPARE(answers.tags.last(), QStringLiteral("d"));
    QVERIFY(!pipe.isGone());
}

void TestCdpPipe::framesCutAnywhereOnThePipe()
{
    FakeBrowser browser;
    CdpPipe pipe;
    pipe.open(browser.pipeCommandFd, browser.pipeReplyFd);
    QStringList events;
    QStringList sessions;
    connect(&pipe, &CdpPipe::event, this,
            [&](const QString &method, const QJsonObject &params, const QString &sessionId) {
                events.append(method + u':' + QString::number(params.value(QStringLiteral("n")).toInt()));
                sessions.append(sessionId);
            });
    Answers answers;
    pipe.send(QStringLiteral("Page.enable"), {}, {}, answers.collect(QStringLiteral("a")));
    QTRY_COMPARE_WITH_TIMEOUT(browser.commands.size(), 1, WaitMs);

    auto eventFrame = [](int n, const QString &session = {}) {
        QJsonObject message{{QStringLiteral("method"), QStringLiteral("E")},
                            {QStringLiteral("params"), QJsonObject{{QStringLiteral("n"), n}}}};
        if (!session.isEmpty()) {
            message.insert(QStringLiteral("sessionId"), session);
        }
        return CdpFrameReader::frame(message);
    };
    const QByteArray reply = CdpFrameReader::frame(
        {{QStringLiteral("id"), browser.commands.at(0)[u"id"]}, {QStringLiteral("result"), QJsonObject{}}});
    const QByteArray stream = eventFrame(1) + eventFrame(2, QStringLiteral("S")) + reply + eventFrame(3) +
                              QByteArray("{broken\0", 8) + eventFrame(4);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("dropped a malformed message")));
    // Cut at every few bytes, the pipe reading between the pieces.
    for (qsizetype at = 0; at < stream.size(); at += 7) {
        browser.write(stream.mid(at, 7));
        QCoreApplication::processEvents();
    }
    QTRY_COMPARE_WITH_TIMEOUT(events.size(), 4, WaitMs);
    QCOMPARE(events,
             (QStringList{QStringLiteral("E:1"), QStringLiteral("E:2"), QStringLiteral("E:3"), QStringLiteral("E:4")}));
    QCOMPARE(sessions, (QStringList{QString(), QStringLiteral("S"), QString(), QString()}));
    QCOMPARE(answers.tags, QStringList{QStringLiteral("a")});
}

void TestCdpPipe::timeoutAnswersOnce()
{
    FakeBrowser browser;
    CdpPipe pipe;
    pipe.open(browser.pipeCommandFd, browser.pipeReplyFd);
    Answers answers;
    pipe.send(QStringLiteral("Slow"), {}, {}, answers.collect(QStringLiteral("slow")), 50);
    pipe.send(QStringLiteral("Patient"), {}, {}, answers.collect(QStringLiteral("patient")), 600000);
    QTRY_COMPARE_WITH_TIMEOUT(answers.tags, QStringList{QStringLiteral("slow")}, WaitMs);
    QCOMPARE(answers.replies.at(0).outcome, CdpReply::Outcome::Timeout);

    // The late reply finds no command; the patient one is still waiting for its own.
    QTRY_COMPARE_WITH_TIMEOUT(browser.commands.size(), 2, WaitMs);
    browser.reply(browser.commands.at(0), {});
    browser.reply(browser.commands.at(1), {{QStringLiteral("ok"), true}});
    QTRY_COMPARE_WITH_TIMEOUT(answers.tags.size(), 2, WaitMs);
    QCOMPARE(answers.tags.last(), QStringLiteral("patient"));
    QCOMPARE(answers.replies.last().outcome, CdpReply::Outcome::Result);
    QVERIFY(!pipe.isGone());
}

void TestCdpPipe::endAnswersPendingAsGone_data()
{
    QTest::addColumn<QByteArray>("lastWords");
    QTest::newRow("clean end") << QByteArray();
    // A reply cut short by the end is no reply.
    QTest::newRow("unfinished reply") << QByteArray("{\"id\":1,\"result\":{");
}

void TestCdpPipe::endAnswersPendingAsGone()
{
    QFETCH(QByteArray, lastWords);
    FakeBrowser browser;
    CdpPipe pipe;
    pipe.open(browser.pipeCommandFd, browser.pipeReplyFd);
    Answers answers;
    int answeredWhenGone = -1;
    QSignalSpy gone(&pipe, &CdpPipe::gone);
    connect(&pipe, &CdpPipe::gone, this, [&] { answeredWhenGone = int(answers.tags.size()); });
    for (const char *tag : {"a", "b", "c"}) {
        pipe.send(QStringLiteral("Wait"), {}, {}, answers.collect(QString::fromLatin1(tag)));
    }
    QTRY_COMPARE_WITH_TIMEOUT(browser.commands.size(), 3, WaitMs);
    if (!lastWords.isEmpty()) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unfinished message")));
        browser.write(lastWords);
    }
    browser.closeReplies();
    QTRY_COMPARE_WITH_TIMEOUT(gone.size(), 1, WaitMs);
    QCOMPARE(answeredWhenGone, 3);
    QCOMPARE(answers.tags, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    for (const CdpReply &reply : answers.replies) {
        QCOMPARE(reply.outcome, CdpReply::Outcome::Gone);
    }
    QVERIFY(pipe.isGone());

    // A command after the end is answered too, from the event loop.
    pipe.send(QStringLiteral("Late"), {}, {}, answers.collect(QStringLiteral("late")));
    QCOMPARE(answers.tags.size(), 3);
    QTRY_COMPARE_WITH_TIMEOUT(answers.tags.size(), 4, WaitMs);
    QCOMPARE(answers.replies.last().outcome, CdpReply::Outcome::Gone);
    QTest::qWait(100);
    QCOMPARE(gone.size(), 1);
    QCOMPARE(answers.tags.size(), 4);
}

void TestCdpPipe::commandToAClosedEnd()
{
    // A browser that ended before reading: the write fails, and the program lives on with
    // SIGPIPE as a program has it.
    struct sigaction previous
    {
    };
    struct sigaction byDefault
    {
    };
    byDefault.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &byDefault, &previous);
    const auto restore = qScopeGuard([&] { sigaction(SIGPIPE, &previous, nullptr); });
    FakeBrowser browser;
    CdpPipe pipe;
    pipe.open(browser.pipeCommandFd, browser.pipeReplyFd);
    QSignalSpy gone(&pipe, &CdpPipe::gone);
    browser.closeCommands();
    Answers answers;
    pipe.send(QStringLiteral("Browser.getVersion"), {}, {}, answers.collect(QStringLiteral("a")));
    QCOMPARE(answers.tags.size(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(gone.size(), 1, WaitMs);
    QCOMPARE(answers.tags, QStringList{QStringLiteral("a")});
    QCOMPARE(answers.replies.at(0).outcome, CdpReply::Outcome::Gone);
    QVERIFY(pipe.errorString().contains(QLatin1String("writing")));
}

void TestCdpPipe::pipeDeletedByAnAnswer()
{
    FakeBrowser browser;
    QPointer<CdpPipe> pipe = new CdpPipe;
    pipe->open(browser.pipeCommandFd, browser.pipeReplyFd);
    int answered = 0;
    for (int i = 0; i < 2; ++i) {
        pipe->send(QStringLiteral("Wait"), {}, {}, [&](const CdpReply &) {
            ++answered;
            delete pipe.data();
        });
    }
    QTRY_COMPARE_WITH_TIMEOUT(browser.commands.size(), 2, WaitMs);
    browser.closeReplies();
    QTRY_VERIFY_WITH_TIMEOUT(pipe.isNull(), WaitMs);
    QTest::qWait(100);
    QCOMPARE(answered, 1);
}

void TestCdpPipe::largeCommandArrivesWhole()
{
    FakeBrowser browser;
    CdpPipe pipe;
    pipe.open(browser.pipeCommandFd, browser.pipeReplyFd);
    // Far more than a socket's buffer: the rest is written as the browser reads.
    const QString script(4 * 1024 * 1024, u'x');
    pipe.send(QStringLiteral("Page.addScriptToEvaluateOnNewDocument"), {{QStringLiteral("source"), script}});
    pipe.send(QStringLiteral("Page.enable"));
    QTRY_COMPARE_WITH_TIMEOUT(browser.commands.size(), 2, WaitMs);
    QCOMPARE(browser.commands.at(0)[QStringLiteral("params")][QStringLiteral("source")].toString().size(),
             script.size());
    QCOMPARE(browser.commands.at(1).value(QStringLiteral("method")).toString(), QStringLiteral("Page.enable"));
}

void TestCdpPipe::closeAsksTheBrowser()
{
    FakeBrowser browser;
    CdpPipe pipe;
    pipe.open(browser.pipeCommandFd, browser.pipeReplyFd);
    QSignalSpy gone(&pipe, &CdpPipe::gone);
    pipe.close();
    QTRY_COMPARE_WITH_TIMEOUT(browser.commands.size(), 1, WaitMs);
    QCOMPARE(browser.commands.at(0).value(QStringLiteral("method")).toString(), QStringLiteral("Browser.close"));
    browser.closeReplies();
    QTRY_COMPARE_WITH_TIMEOUT(gone.size(), 1, WaitMs);
}

QTEST_GUILESS_MAIN(TestCdpPipe)
#include "tst_cdppipe.moc"
