// The browser driver over the real engine: for each recorded scenario, the loads it reports are
// exactly those of the recording, which the search's own tests replay. Each program navigation is
// one start and one end with its id, the blank step between pages is never told, and the page's
// own loads come with none.
#include "cdppipe.h"
#include "chromiumbrowser.h"
#include "chromiumpage.h"
#include "loopbackserver.h"
#include "recording.h"
#include "startup.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <csignal>

namespace {
// Writes the driver's reports in the recordings' words.
class Recorder final : public PageEvents
{
public:
    // Pages on host are named by their path alone, pages elsewhere "elsewhere/" and their path.
    explicit Recorder(const QString &host = {}) : m_host(host) {}

    QStringList lines;
    // Counts every answer, even one without a snapshot, so a test can wait for the reply first and
    // judge lastRead afterwards.
    int reads = 0;
    std::optional<LinkSnapshot> lastRead;

    void loadStarted(const LoadStart &start) override
    {
        lines.append(QStringLiteral("start %1 %2").arg(start.navigation).arg(pathOf(start.url)));
    }
    void loadEnded(const LoadEnd &end) override
    {
        lines.append(QStringLiteral("end %1 %2 %3").arg(end.navigation).arg(outcomeName(end)).arg(pathOf(end.url)));
    }
    void addressChanged(const QUrl &url) override { lines.append(QStringLiteral("address ") + pathOf(url)); }
    void documentCreated(const QString &document) override
    {
        lines.append(QStringLiteral("created ") + named(document));
    }
    void documentReady(const QString &document) override { lines.append(QStringLiteral("ready ") + named(document)); }
    void linksChanged(const QString &) override {}
    void linksRead(quint64, const std::optional<LinkSnapshot> &snapshot) override
    {
        ++reads;
        lastRead = snapshot;
    }
    void verificationFrameSeen(const QUrl &) override {}
    void errorPageShown(const QUrl &url) override { lines.append(QStringLiteral("errorpage ") + pathOf(url)); }
    void rendererGone() override { lines.append(QStringLiteral("gone")); }
    void newWindowRefused(const QUrl &) override { lines.append(QStringLiteral("window refused")); }

private:
    QString pathOf(const QUrl &url) const
    {
        const QString path = url.path().mid(1);
        return m_host.isEmpty() || url.authority() == m_host ? path : QStringLiteral("elsewhere/") + path;
    }
    static QString outcomeName(const LoadEnd &end)
    {
        switch (end.outcome) {
        case LoadEnd::Outcome::Succeeded:
            return QStringLiteral("ok");
        case LoadEnd::Outcome::Stopped:
            return QStringLiteral("stopped");
        case LoadEnd::Outcome::HttpError:
            return QStringLiteral("http%1").arg(end.httpStatus);
        case LoadEnd::Outcome::NoAnswer:
            return QStringLiteral("noanswer");
        }
        return {};
    }
    // Documents by the order they were first told of: d1, d2 …
    QString named(const QString &document)
    {
        if (!m_documents.contains(document)) {
            m_documents.insert(document, QStringLiteral("d%1").arg(m_documents.size() + 1));
        }
        return m_documents.value(document);
    }
    QString m_host;
    QHash<QString, QString> m_documents;
};
// The program's browser, started and reporting to a recorder for as long as both live.
class Driven
{
public:
    explicit Driven(const QString &host = {}) : recorder(host)
    {
        browser.start();
        if (!waitUntil([&] { return browser.isReady(); })) {
            problem = QStringLiteral("chromium did not start: ") + browser.process().problemLogText();
        }
        browser.setEvents(&recorder);
    }
    ~Driven() { browser.setEvents(nullptr); }
    Q_DISABLE_COPY_MOVE(Driven)

    // Starts script in the page's own world and returns at once: the page may be kept busy by it.
    void start(const QString &script)
    {
        browser.process().pipe()->send(QStringLiteral("Runtime.evaluate"), {{QStringLiteral("expression"), script}},
                                       browser.pageSession());
    }
    // Runs script in the page's own world and waits for its value.
    QVariant run(const QString &script) { return runInPage(browser, script); }

    // Declared first: the browser reports to it until its last moment.
    Recorder recorder;
    ChromiumBrowser browser;
    QString problem;
};
} // namespace

class TestPageDriver : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void recorded_data();
    void recorded();
    void readsFollowEveryChange_data();
    void readsFollowEveryChange();
    void readOfABusyPage_data();
    void readOfABusyPage();
    void errorPageIsToldAndHoldsNoLinks();
    void stopLeavesAParsedDocumentsRequests();
    void killed_data();
    void killed();
};

void TestPageDriver::initTestCase()
{
    if (ChromiumProcess::findProgram().isEmpty()) {
        QSKIP("chromium is not installed here");
    }
}

// Each recording.
void TestPageDriver::recorded_data()
{
    QTest::addColumn<QString>("path");
    const QString folder = QStringLiteral(KORVELA_RECORDINGS);
    for (const QString &file : QDir(folder).entryList({QStringLiteral("*.txt")})) {
        QTest::newRow(qPrintable(file)) << folder + u'/' + file;
    }
}

void TestPageDriver::recorded()
{
    QFETCH(QString, path);
    const Recording recording = Recording::read(path);
    LoopbackServer server;
    server.setPage("/plain", R"(<!DOCTYPE html><html><body><a href="item.htm?id=1">a page</a></body></html>)");
    server.setPage("/redirect", LoopbackServer::redirect(server.baseUrl() + "/plain"));
    // Another host: another loopback address.
    LoopbackServer elsewhere(nullptr, QHostAddress(QStringLiteral("127.0.0.2")));
    elsewhere.setPage("/plain", R"(<!DOCTYPE html><html><body><a href="item.htm?id=1">a page</a></body></html>)");
    server.setPage("/offsite", LoopbackServer::redirect(elsewhere.baseUrl() + "/plain"));
    server.setPage("/reset", LoopbackServer::Page{"", "text/html", 200, LoopbackServer::Behaviour::Reset});
    server.setPage("/busy", LoopbackServer::Page{"<html><body><p>服务器繁忙</p></body></html>", "text/html", 503});
    server.setPage("/self", R"(<!DOCTYPE html><html><body><p>moving on</p><script>
window.addEventListener('load', function () { setTimeout(function () { location.href = '/plain'; }, 100); });
</script></body></html>)");
    server.setPage("/selfempty", R"(<!DOCTYPE html><html><body><p>moving on</p><script>
window.addEventListener('load', function () { setTimeout(function () { location.href = '/empty'; }, 100); });
</script></body></html>)");
    server.setPage("/empty", LoopbackServer::Page{"", "text/html", 204});
    server.setPage("/stall", LoopbackServer::Page{"<!DOCTYPE html><html><body><p>the rest never comes",
                                                  "text/html; charset=utf-8", 200, LoopbackServer::Behaviour::Stall});

    Driven driven(server.host());
    QVERIFY2(driven.problem.isEmpty(), qPrintable(driven.problem));
    SearchBrowser &browser = driven.browser;
    Recorder &recorder = driven.recorder;

    int seen = 0;
    for (const QString &command : recording.commands) {
        const QStringList words = command.split(u' ');
        if (words.at(0) == u"open") {
            browser.open(words.at(1).toULongLong(), QString::fromLatin1(server.baseUrl() + '/') + words.at(2));
        } else if (words.at(0) == u"await") {
            const auto awaited = [&] {
                for (int i = seen; i < recorder.lines.size(); ++i) {
                    if (recorder.lines.at(i).startsWith(words.at(1))) {
                        seen = i + 1;
                        return true;
                    }
                }
                return false;
            };
            KORVELA_WAIT(awaited());
        } else if (words.at(0) == u"stop") {
            browser.stop();
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown command: ") + command));
        }
    }
    const QStringList expected = Recording::loadReports(recording.reports);
    waitUntil([&] { return Recording::loadReports(recorder.lines).size() >= expected.size(); });
    // Anything told after the last expected report would show here.
    QTest::qWait(500);
    if (Recording::loadReports(recorder.lines) != expected) {
        qWarning().noquote() << "recorded:" << recorder.lines.join(QStringLiteral(", "));
    }
    QCOMPARE(Recording::loadReports(recorder.lines), expected);
    // The documents of the recording were told too (their order beside the loads may vary).
    for (const QString &report : recording.reports) {
        if (report.startsWith(u"created ") || report.startsWith(u"ready ")) {
            QVERIFY2(recorder.lines.contains(report), qPrintable(report));
        }
    }
    browser.setEvents(nullptr);
}

KORVELA_TEST_MAIN(TestPageDriver)
#include "tst_pagedriver.moc"

namespace {
QVector<LinkRecord> everyLink(Driven &driven)
{
    const QJsonArray pairs =
        QJsonDocument::fromJson(driven
                                    .run(QStringLiteral("JSON.stringify(Array.from(document.links, function (a) {"
                                                        " return [a.href, a.innerText]; }))"))
                                    .toString()
                                    .toUtf8())
            .array();
    QVector<LinkRecord> links;
    for (const QJsonValue &pair : pairs) {
        links.append({pair.toArray().at(0).toString(), pair.toArray().at(1).toString()});
    }
    return links;
}
} // namespace

// A read takes only what changed since the one before; whatever the page does between two reads,
// the second holds what a read of every link would.
void TestPageDriver::readsFollowEveryChange_data()
{
    QTest::addColumn<QString>("change");
    // Read once the page has loaded, or while its body still arrives: before its parse ends the
    // page is watched by other means until the first read.
    QTest::addColumn<bool>("arriving");
    // Changes made at once; a change that takes time says itself when it is done.
    const auto row = [](const char *name, const char *change) {
        const QString done = QString::fromUtf8(change).contains(u"changeDone")
                                 ? QString()
                                 : QStringLiteral(" window.changeDone = true;");
        QTest::newRow(name) << QString::fromUtf8(change) + done << false;
        QTest::addRow("%s, body still arriving", name) << QString::fromUtf8(change) + done << true;
    };
    row("links added at the end", "for (var i = 0; i < 5; ++i) { var a = document.createElement('a');"
                                  " a.href = '/item.htm?id=new' + i; a.textContent = '新宝贝 ' + i;"
                                  " document.body.appendChild(a); }");
    row("a read link's text", "document.links[5].textContent = '改过的标题';");
    row("a read link's text node", "document.links[6].firstChild.data = '改过的文字 ';");
    row("a read link's address", "document.links[7].href = '/item.htm?id=777';");
    row("a link inserted before read ones", "var a = document.createElement('a'); a.href = '/item.htm?id=first';"
                                            " a.textContent = '插在前面'; document.body.insertBefore(a,"
                                            " document.body.firstChild);");
    row("a read link removed", "document.links[10].remove();");
    row("a read link loses its address", "document.links[4].removeAttribute('href');");
    row("an anchor before read links gains one", "document.getElementById('anchor').href = '/item.htm?id=anchor';");
    row("a read link moved to the end", "document.body.appendChild(document.links[2].parentNode);");
    row("a style sheet hides part of read texts", "var s = document.createElement('style');"
                                                  " s.textContent = '.tag { display: none; }';"
                                                  " document.head.appendChild(s);");
    row("a style sheet's rules rewritten", "document.getElementById('rules').textContent = '.tag { display: none; }';");
    row("a style sheet that arrives later",
        "var l = document.createElement('link'); l.rel = 'stylesheet';"
        " l.href = '/late.css'; l.onload = function () { window.changeDone = true; };"
        " document.head.appendChild(l);");
}

void TestPageDriver::readsFollowEveryChange()
{
    QFETCH(QString, change);
    QFETCH(bool, arriving);
    QByteArray page = "<!DOCTYPE html><html><head><style id='rules'>.tag { color: red; }</style></head><body>\n"
                      "<div><a id='anchor'>锚点</a></div>\n";
    for (int i = 0; i < 40; ++i) {
        page += "<div><a href='/item.htm?id=" + QByteArray::number(i) + "'>宝贝标题 " + QByteArray::number(i) +
                " <span class='tag'>包邮</span></a></div>\n";
    }
    LoopbackServer server;
    if (arriving) {
        server.setPage("/links",
                       LoopbackServer::Page{page, "text/html; charset=utf-8", 200, LoopbackServer::Behaviour::Stall});
    } else {
        server.setPage("/links", page + "</body></html>");
    }
    LoopbackServer::Page sheet{".tag { display: none; }", "text/css"};
    sheet.delayMs = 300;
    server.setPage("/late.css", sheet);

    Driven driven;
    QVERIFY2(driven.problem.isEmpty(), qPrintable(driven.problem));
    SearchBrowser &browser = driven.browser;
    Recorder &recorder = driven.recorder;
    browser.open(1, QString::fromLatin1(server.baseUrl() + "/links"));
    if (arriving) {
        KORVELA_WAIT(driven.run(QStringLiteral("document.links.length")).toInt() == 40);
        QCOMPARE(driven.run(QStringLiteral("document.readyState")).toString(), QStringLiteral("loading"));
    } else {
        KORVELA_WAIT(recorder.lines.contains(QStringLiteral("end 1 ok links")));
    }
    browser.readLinks(1);
    KORVELA_WAIT(recorder.reads == 1);
    QVERIFY(recorder.lastRead);
    const QVector<LinkRecord> before = everyLink(driven);
    QCOMPARE(recorder.lastRead->links, before);

    driven.run(change);
    waitUntil([&] { return driven.run(QStringLiteral("window.changeDone === true")).toBool(); });
    browser.readLinks(2);
    KORVELA_WAIT(recorder.reads == 2);
    QVERIFY(recorder.lastRead);
    const QVector<LinkRecord> expected = everyLink(driven);
    QVERIFY2(expected != before, "the change changes no link");
    QCOMPARE(recorder.lastRead->links, expected);
}

// A read the page cannot answer (its renderer busy in a script) is answered all the same: with no
// document, unless the document answered a read before; then it is only slow, and awaited.
void TestPageDriver::readOfABusyPage_data()
{
    QTest::addColumn<bool>("answeredBefore");
    QTest::newRow("never answered: no document after the limit") << false;
    QTest::newRow("answered before: awaited past the limit") << true;
}

void TestPageDriver::readOfABusyPage()
{
    QFETCH(bool, answeredBefore);
    LoopbackServer server;
    server.setPage("/links", R"(<!DOCTYPE html><html><body><a href="item.htm?id=1">宝贝</a></body></html>)");
    Driven driven;
    QVERIFY2(driven.problem.isEmpty(), qPrintable(driven.problem));
    SearchBrowser &browser = driven.browser;
    Recorder &recorder = driven.recorder;
    browser.open(1, QString::fromLatin1(server.baseUrl() + "/links"));
    KORVELA_WAIT(recorder.lines.contains(QStringLiteral("end 1 ok links")));
    if (answeredBefore) {
        browser.readLinks(1);
        KORVELA_WAIT(recorder.reads == 1);
        QVERIFY(recorder.lastRead);
    }
    const int reads = recorder.reads;
    // The renderer takes the script before the read, so the read waits out the whole busy spell.
    const qint64 busyMs = 2 * ChromiumPage::ReadLimitMs;
    driven.start(QStringLiteral("var t = Date.now(); while (Date.now() - t < %1) {}").arg(busyMs));
    browser.readLinks(2);
    waitUntil([&] { return recorder.reads > reads; }, int(4 * busyMs));
    QCOMPARE(recorder.reads, reads + 1);
    QCOMPARE(bool(recorder.lastRead), answeredBefore);
    // The page's own late answer is no second one.
    driven.run(QStringLiteral("1"));
    QTest::qWait(200);
    QCOMPARE(recorder.reads, reads + 1);
}

// The engine's own page for a load that got no answer is told as such, and read as no document.
void TestPageDriver::errorPageIsToldAndHoldsNoLinks()
{
    LoopbackServer server;
    server.setPage("/reset", LoopbackServer::Page{"", "text/html", 200, LoopbackServer::Behaviour::Reset});
    Driven driven(server.host());
    QVERIFY2(driven.problem.isEmpty(), qPrintable(driven.problem));
    SearchBrowser &browser = driven.browser;
    Recorder &recorder = driven.recorder;
    browser.open(1, QString::fromLatin1(server.baseUrl() + "/reset"));
    KORVELA_WAIT(recorder.lines.contains(QStringLiteral("end 1 noanswer reset")));
    // The error page takes a moment to replace the blank one.
    waitUntil([&] {
        const int reads = recorder.reads;
        browser.readLinks(quint64(reads + 1));
        waitUntil([&] { return recorder.reads > reads; });
        return recorder.lines.contains(QStringLiteral("errorpage reset"));
    });
    QVERIFY(recorder.lines.contains(QStringLiteral("errorpage reset")));
    QVERIFY(!recorder.lastRead);
}

// A stop while the document still arrives cuts it; once parsed, its own requests for more results
// go on whatever the search says.
void TestPageDriver::stopLeavesAParsedDocumentsRequests()
{
    LoopbackServer server;
    server.setPage("/parsed", R"(<!DOCTYPE html><html><body><a href="item.htm?id=1">宝贝</a>
<img src="/picture.png">
<script>
fetch('/more').then(function (r) { return r.text(); }).then(function (text) {
  var a = document.createElement('a'); a.href = 'item.htm?id=2'; a.textContent = text; document.body.appendChild(a);
});
</script></body></html>)");
    LoopbackServer::Page more{"更多宝贝", "text/plain; charset=utf-8"};
    more.delayMs = 2000;
    server.setPage("/more", more);
    server.setPage("/picture.png", LoopbackServer::Page{"", "image/png", 200, LoopbackServer::Behaviour::Stall});
    Driven driven;
    QVERIFY2(driven.problem.isEmpty(), qPrintable(driven.problem));
    SearchBrowser &browser = driven.browser;
    Recorder &recorder = driven.recorder;
    browser.open(1, QString::fromLatin1(server.baseUrl() + "/parsed"));
    KORVELA_WAIT(recorder.lines.contains(QStringLiteral("ready d1")));
    browser.stop();
    KORVELA_WAIT(driven.run(QStringLiteral("document.links.length")).toInt() == 2);
}

// The page's process killed, or the whole browser: the search hears its page is gone, and the
// next load works.
void TestPageDriver::killed_data()
{
    QTest::addColumn<bool>("wholeBrowser");
    QTest::newRow("renderer") << false;
    QTest::newRow("browser") << true;
}

void TestPageDriver::killed()
{
    QFETCH(bool, wholeBrowser);
    LoopbackServer server;
    server.setPage("/plain", R"(<!DOCTYPE html><html><body><a href="item.htm?id=1">宝贝</a></body></html>)");
    Driven driven(server.host());
    QVERIFY2(driven.problem.isEmpty(), qPrintable(driven.problem));
    SearchBrowser &browser = driven.browser;
    Recorder &recorder = driven.recorder;
    browser.open(1, QString::fromLatin1(server.baseUrl() + "/plain"));
    KORVELA_WAIT(recorder.lines.contains(QStringLiteral("end 1 ok plain")));
    const QList<qint64> pids =
        wholeBrowser ? QList<qint64>{driven.browser.process().processId()} : rendererPids(driven.browser);
    QVERIFY(!pids.isEmpty());
    for (const qint64 pid : pids) {
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
    }
    KORVELA_WAIT(recorder.lines.contains(QStringLiteral("gone")));
    browser.open(2, QString::fromLatin1(server.baseUrl() + "/plain"));
    KORVELA_WAIT(recorder.lines.contains(QStringLiteral("end 2 ok plain")));
}
