// The life of a search through the real engine, for what only the engine shows: a wall page that
// goes on after the user closed its window, a ticking card, a renderer that dies, a page's own
// questions, pages that cannot be opened, a page's alert while the user works on it, and the
// page's own requests for more results after the first titles.
#include "fixturepages.h"
#include "testsupport.h"
#include "titlerules.h"
#include "todaypages.h"
#include "wallnotice.h"

#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QSpinBox>
#include <QTcpServer>
#include <QUrlQuery>

#include <csignal>
#include <sys/types.h>

namespace {
const QByteArray Title1 = "Goji berries 500 g, dried, first batch";
const QByteArray Title2 = "Goji berries 250 g, asked for later";
const QByteArray Title3 = "Goji berries 1 kg, in flight at the stop";

// A page whose link is the given text: what the page's script found out, shown in the list.
QByteArray reportingPage(const QByteArray &script)
{
    return R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>
<a id="result" href="item.htm?id=1">waiting for the page's script</a><script>
function report(what) { document.getElementById('result').textContent = 'page script: ' + what; }
)" + script +
           R"(
</script></body></html>)";
}
} // namespace

class TestSearchLife : public SearchTestCase
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void wallPageGoingOnAfterTheCloseStaysClosed();
    void tickingCardFinishesAndTheListIsLeftAlone();
    void pageRequestsAfterTheFirstTitlesAreFollowed();
    void rendererKilledMidSearch();
    void pageConfirmWithTheLeaveWordingGetsNo();
    void searchPageThatCannotBeOpened_data();
    void searchPageThatCannotBeOpened();
    void loginAlertShownOnlyWhileTheUserWorksThere();
    void stopKeepsTheListAndSaysWhere();

private:
    // Waits until the notice is up and the browser's window shows the page.
    bool waitForWall();
    // The user closes the browser's window, as with its close button.
    void closeWall() { window().browser->process().pipe()->send(QStringLiteral("Browser.close")); }
    WallNotice *notice() { return widgetNamed<WallNotice>(window().form, "wallNotice"); }

    std::unique_ptr<LoopbackServer> m_loginServer;
};

void TestSearchLife::init()
{
    SearchTestCase::init();
    m_loginServer = std::make_unique<LoopbackServer>(nullptr, QHostAddress(LoginHostAddress), LoginHostName);
}

void TestSearchLife::cleanup()
{
    SearchTestCase::cleanup();
    m_loginServer.reset();
}

bool TestSearchLife::waitForWall()
{
    return waitUntil([&] { return notice()->isVisible() && window().browser->isPageWindowShown(); });
}

void TestSearchLife::wallPageGoingOnAfterTheCloseStaysClosed()
{
    // The login page reloads itself every 2.5 s, as pages with a QR-code login do.
    server().setPage("/search", LoopbackServer::redirect(m_loginServer->baseUrl() + "/member/login.jhtml"));
    m_loginServer->setPage("/member/login.jhtml", R"(<!DOCTYPE html><html><body><p>扫码登录</p>
<script>setTimeout(function () { location.reload(); }, 2500);</script></body></html>)");
    window().search(QStringLiteral("枸杞子"));
    QVERIFY(waitForWall());
    QCOMPARE(window().activity(), wallText(WallKind::Login));

    closeWall();
    KORVELA_WAIT_COMPARE(window().activity(), unfinishedText());
    m_loginServer->clearRequests();
    QTest::qWait(3000);

    QVERIFY(!notice()->isVisible());
    QVERIFY(!window().browser->isPageWindowShown());
    QVERIFY(window().browser->process().arguments().contains(QStringLiteral("--headless")));
    QCOMPARE(window().activity(), unfinishedText());
    QVERIFY(!window().session->Busy());
    QCOMPARE(m_loginServer->requests(), QList<QByteArray>{});
}

void TestSearchLife::tickingCardFinishesAndTheListIsLeftAlone()
{
    // A card whose second line counts down every 100 ms, for ever; the page reports its load's end.
    server().setPage("/search", R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>
<a href="//item.taobao.com/item.htm?id=1">)" +
                                    Title1 + R"(<br><span id="left">剩余 600.0 秒</span></a>
<script>
var left = 6000;
setInterval(function () { document.getElementById('left').textContent = '剩余 ' + (--left / 10) + ' 秒'; }, 100);
window.addEventListener('load', function () { new Image().src = '/loaded'; });
</script></body></html>)");
    QElapsedTimer sinceLoaded;
    connect(&server(), &LoopbackServer::requested, this, [&](const QByteArray &target) {
        if (target == "/loaded") {
            sinceLoaded.start();
        }
    });
    window().search(QStringLiteral("枸杞子"));

    KORVELA_WAIT_COMPARE(window().activity(), finishedText());
    QVERIFY(sinceLoaded.isValid());
    // Settled 1.5 s after the load; the bound above is generous for a loaded 2-core machine.
    QVERIFY2(sinceLoaded.elapsed() <= 2 * SearchSession::SettleMs,
             qPrintable(QStringLiteral("finished %1 ms after the load").arg(sinceLoaded.elapsed())));
    QCOMPARE(window().memo->lines(), QStringList{QString::fromUtf8(Title1)});

    // The seller writes a note under the titles and selects it; the page ticks on, unread.
    window().memo->setFocus();
    QTest::keyClick(window().memoInput(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(window().memoInput(), QStringLiteral("note: ask the supplier"));
    QTest::keyClick(window().memoInput(), Qt::Key_Home, Qt::ShiftModifier);
    const QString typed = window().memo->text();
    const int caret = window().memo->caretPosition();
    QTest::qWait(3000);
    QCOMPARE(window().memo->text(), typed);
    QCOMPARE(window().memo->caretPosition(), caret);
    QCOMPARE(window().activity(), finishedText());
    QCOMPARE(window().total(), totalText(1));
}

void TestSearchLife::pageRequestsAfterTheFirstTitlesAreFollowed()
{
    // The first card comes with the document, whose image never arrives, so the first title stops
    // the load. The page asks for more once before (answered late) and once after that moment.
    server().setPage("/search", R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>
<div id="list"><a href="//item.taobao.com/item.htm?id=1">)" +
                                    Title1 + R"(</a></div><img src="/never.png">
<script>
function add(text, id) {
  var a = document.createElement('a');
  a.href = '//item.taobao.com/item.htm?id=' + id;
  a.textContent = text;
  document.getElementById('list').appendChild(a);
}
function more(path, id) { fetch(path).then(function (r) { return r.text(); }).then(function (t) { add(t, id); }); }
more('/api/inflight', 3);
setTimeout(function () { more('/api/more', 2); }, 500);
</script></body></html>)");
    server().setPage("/never.png", LoopbackServer::Page{"", "image/png", 200, LoopbackServer::Behaviour::StallHeaders});
    server().setPage("/api/more", LoopbackServer::Page{Title2, "text/plain; charset=utf-8"});
    server().setPage(
        "/api/inflight",
        LoopbackServer::Page{Title3, "text/plain; charset=utf-8", 200, LoopbackServer::Behaviour::Respond, {}, 900});
    window().search(QStringLiteral("枸杞子"));

    KORVELA_WAIT_COMPARE(window().activity(), finishedText());
    QCOMPARE(window().memo->lines(),
             (QStringList{QString::fromUtf8(Title1), QString::fromUtf8(Title2), QString::fromUtf8(Title3)}));
    QCOMPARE(window().total(), totalText(3));
}

void TestSearchLife::rendererKilledMidSearch()
{
    // The cards would come 5 s after the parse; the page reports the parse.
    server().setPage("/search", R"(<!DOCTYPE html><html><body><div id="list"></div><script>
document.addEventListener('DOMContentLoaded', function () {
  new Image().src = '/parsed';
  setTimeout(function () {
    var a = document.createElement('a'); a.href = 'item.htm?id=1'; a.textContent = 'never drawn, the page is gone';
    document.getElementById('list').appendChild(a);
  }, 5000);
});
</script></body></html>)");
    window().search(QStringLiteral("枸杞子"));
    KORVELA_WAIT(server().requests().contains("/parsed") && !rendererPids(*window().browser).isEmpty());
    QCOMPARE(window().activity(), processingText());

    for (const qint64 pid : rendererPids(*window().browser)) {
        QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
    }

    KORVELA_WAIT_COMPARE(window().activity(), rendererGoneText());
    QCOMPARE(window().total(), totalText(0));
    QVERIFY(!window().session->Busy());

    // The next search works as ever.
    server().setPage("/search", itemLinksPage(3, 3));
    window().search(QStringLiteral("枸杞子"));
    KORVELA_WAIT(window().activity() == finishedText() && window().memo->lineCount() == 3);
}

void TestSearchLife::pageConfirmWithTheLeaveWordingGetsNo()
{
    server().setPage("/search", reportingPage(R"(
document.addEventListener('DOMContentLoaded', function () {
  var yes = confirm('Are you sure you want to leave this page? Changes that you made may not be saved.');
  report('the confirm was answered ' + yes);
});)"));
    window().search(QStringLiteral("枸杞子"));
    KORVELA_WAIT_COMPARE(window().activity(), finishedText());
    QCOMPARE(window().memo->lines(), QStringList{QStringLiteral("page script: the confirm was answered false")});
}

void TestSearchLife::searchPageThatCannotBeOpened_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("status");

    // The engine's resolver is told that this name does not exist (see main below).
    QTest::newRow("host not resolved") << QStringLiteral("korvela-search.invalid") << 0;
    QTest::newRow("port refuses") << QStringLiteral("refused") << 0;
    QTest::newRow("server error") << QString() << 503;
}

void TestSearchLife::searchPageThatCannotBeOpened()
{
    QFETCH(QString, host);
    QFETCH(int, status);
    if (host == u"refused") {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        host = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
    }
    server().setPage("/search",
                     LoopbackServer::Page{"<html><body><p>服务器繁忙</p></body></html>", "text/html", status});
    SearchWindow window(host.isEmpty() ? server().host() : host);

    window.search(QStringLiteral("枸杞子"));

    KORVELA_WAIT_COMPARE(window.activity(), unreachableText());
    QCOMPARE(window.total(), totalText(0));
    QTest::qWait(SearchSession::SettleMs + 500);
    QCOMPARE(window.activity(), unreachableText());
    QVERIFY(window.memo->isEmpty());
}

void TestSearchLife::loginAlertShownOnlyWhileTheUserWorksThere()
{
    // The login page alerts as it loads, and once more 2.5 s after that alert is answered.
    server().setPage("/search", LoopbackServer::redirect(m_loginServer->baseUrl() + "/member/login.jhtml"));
    m_loginServer->setPage("/member/login.jhtml", R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>
<p>登录</p><script>
alert('nobody sees this while hidden');
setTimeout(function () { alert('密码错误'); }, 2500);
</script></body></html>)");
    // The page's dialogs as each browser tells of them, hidden or in the window: opened, and closed.
    QStringList dialogs;
    QList<QPointer<CdpPipe>> watched;
    // Ends the watch with this test.
    QObject watching;
    const auto watch = [&] {
        CdpPipe *pipe = window().browser->process().pipe();
        if (!pipe || watched.contains(pipe)) {
            return;
        }
        watched.append(pipe);
        const QString where = window().browser->process().arguments().contains(QStringLiteral("--headless"))
                                  ? QStringLiteral("hidden")
                                  : QStringLiteral("shown");
        connect(pipe, &CdpPipe::event, &watching, [&dialogs, where](const QString &method, const QJsonObject &params) {
            if (method == u"Page.javascriptDialogOpening") {
                dialogs.append(where + QStringLiteral(" opened: ") +
                               params.value(QStringLiteral("message")).toString());
            } else if (method == u"Page.javascriptDialogClosed") {
                dialogs.append(where + QStringLiteral(" closed"));
            }
        });
    };
    connect(window().browser, &ChromiumBrowser::ready, &watching, watch);
    watch();
    // The user's answer in the window.
    const auto answer = [this] {
        window().browser->process().pipe()->send(QStringLiteral("Page.handleJavaScriptDialog"),
                                                 {{QStringLiteral("accept"), true}}, window().browser->pageSession());
    };

    window().search(QStringLiteral("枸杞子"));
    QVERIFY(waitForWall());
    // Hidden, the alert was taken as read: the search went on to find the wall.
    QCOMPARE(dialogs.mid(0, 2), (QStringList{QStringLiteral("hidden opened: nobody sees this while hidden"),
                                             QStringLiteral("hidden closed")}));
    // The notice says where the page is and that its window goes by itself; the window shows the
    // login host in its own address bar.
    QCOMPARE(widgetNamed<QLabel>(window().form, "wallNoticeText")->text(),
             QStringLiteral("已在浏览器窗口中打开网页：请在那里完成登录或验证，完成后该窗口自动关闭"));

    // In the window the page is the user's: its alerts wait for him.
    const QString shownFirst = QStringLiteral("shown opened: nobody sees this while hidden");
    KORVELA_WAIT(dialogs.contains(shownFirst));
    QTest::qWait(1000);
    QCOMPARE(dialogs.last(), shownFirst);
    QVERIFY(!QApplication::activeModalWidget());
    answer();
    KORVELA_WAIT_COMPARE(dialogs.last(), QStringLiteral("shown closed"));
    const QString wrongPassword = QStringLiteral("shown opened: 密码错误");
    KORVELA_WAIT_COMPARE(dialogs.last(), wrongPassword);
    QTest::qWait(1000);
    QCOMPARE(dialogs.last(), wrongPassword);
    answer();
    KORVELA_WAIT_COMPARE(dialogs.last(), QStringLiteral("shown closed"));
    QCOMPARE(runInPage(*window().browser, QStringLiteral("location.host")).toString(), m_loginServer->host());
    QVERIFY(window().browser->isPageWindowShown());
    QVERIFY(notice()->isVisible());
    QCOMPARE(window().activity(), wallText(WallKind::Login));
    QVERIFY(window().session->Busy());
}

void TestSearchLife::stopKeepsTheListAndSaysWhere()
{
    // Page 1 answers; page 2 never does, so the search stands on it until the seller stops it.
    server().setHandler("/search", [](const LoopbackServer::Request &request) {
        const QUrlQuery query(QUrl(QString::fromLatin1(request.target)));
        if (query.queryItemValue(QStringLiteral("page")).toInt() > 1) {
            return LoopbackServer::Page{"", "text/html", 200, LoopbackServer::Behaviour::StallHeaders};
        }
        return LoopbackServer::Page{itemLinksPage(3, 3)};
    });
    auto *stop = widgetNamed<QPushButton>(window().form, "stopPushButton");
    QCOMPARE(stop->text(), QStringLiteral("停止"));
    QVERIFY(!stop->isEnabled());
    widgetNamed<QSpinBox>(window().form, "pagesSpinBox")->setValue(3);
    window().search(QStringLiteral("枸杞子"));
    QVERIFY(stop->isEnabled());
    KORVELA_WAIT_COMPARE(window().activity(), processingText() + QStringLiteral("（第2/3页）"));
    const QStringList listed = window().memo->lines();
    QCOMPARE(listed.size(), 3);

    QTest::mouseClick(stop, Qt::LeftButton);
    QCOMPARE(window().activity(), finishedText() + QStringLiteral("（在第2页停止）"));
    QVERIFY(!stop->isEnabled());
    QVERIFY(!window().session->Busy());
    QCOMPARE(window().memo->lines(), listed);
    QCOMPARE(window().total(), totalText(3));
    // No later page is asked for.
    QTest::qWait(int(SearchPaging::PagePauseMs) + 500);
    for (const QByteArray &target : server().requests()) {
        QVERIFY2(!target.contains("page=3"), target.constData());
    }
    // The next search works as ever.
    window().search(QStringLiteral("枸杞子"));
    KORVELA_WAIT(window().activity().startsWith(processingText() + QStringLiteral("（第2/3页）")));
}

// Only this name fails to resolve, and the login host leads to its server; the loopback addresses
// are used as they are.
KORVELA_TEST_MAIN_WITH_HOST_RULES(TestSearchLife,
                                  "MAP korvela-search.invalid ~NOTFOUND, " + hostRule(LoginHostName, LoginHostAddress))

#include "tst_searchlife.moc"
