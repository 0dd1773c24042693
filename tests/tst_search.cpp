// The query through the real engine against pages served on loopback: the address that reaches
// the server, the activity text, stopping a load, and pages that ask for windows and dialogs.
#include "browsererror.h"
#include "testsupport.h"
#include "titlerules.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QUrlQuery>

// Drives the real search window against a local server. A test first tells the server what to
// answer, then calls search(), waits until the activity text reads finished, and finally compares
// the list, the total or the requests the server recorded. Loading runs asynchronously, so results
// are polled with the waiting macros instead of being read straight after the call. Several pages
// write what happened to them into the text of an item link, which turns the title list into the
// channel that carries script results back to the test.
class TestSearch : public SearchTestCase
{
    Q_OBJECT

private slots:
    void queryAddress_data();
    void queryAddress();
    void requestHeadersOfABrowser();
    void activityWhileLoadingAndTypingStops();
    void totalGoesWithTheListAtTheNextQuery();
    void windowsAndDialogsRefused();
    void authenticationRefused();
    void pageNavigationPolicy_data();
    void pageNavigationPolicy();
    void openRefuses_data();
    void openRefuses();
    void hiddenPageNeverShows();
};

void TestSearch::queryAddress_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QByteArray>("query");

    QTest::newRow("default keyword") << QStringLiteral("枸杞子") << QByteArray("%E6%9E%B8%E6%9D%9E%E5%AD%90");
    // Even an empty keyword has to send a request, with nothing between q= and the next parameter.
    QTest::newRow("empty") << QString() << QByteArray();
    // The raw # would otherwise end the address before it reached the server, and the raw & would
    // split the keyword in two.
    QTest::newRow("ampersand, hash, plus, percent, blanks")
        << QStringLiteral("C&A #1+2% x") << QByteArray("C%26A%20%231%2B2%25%20x");
}

void TestSearch::queryAddress()
{
    QFETCH(QString, keyword);
    QFETCH(QByteArray, query);
    server().setPage("/search", "<html><body>nothing here</body></html>");

    window().search(keyword);

    // search() can return before the request arrives, and constFirst() must not be called on an
    // empty list.
    KORVELA_WAIT(!server().requests().isEmpty());
    QCOMPARE(server().requests().constFirst(),
             "/search?initiative_id=staobaoz_&js=1&style=list&q=" + query + "&stats_click=search_radio_all%3A1");
    // Lets the load end inside this row, so it does not run on past the check.
    KORVELA_WAIT_COMPARE(window().activity(), finishedText());
}

namespace {
// The major version of the chromium installed, as it tells it itself; 0 when it does not say.
int installedChromiumMajor()
{
    QProcess chromium;
    chromium.start(ChromiumProcess::findProgram(), {QStringLiteral("--version")});
    if (!chromium.waitForFinished(30000)) {
        return 0;
    }
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Chrom(?:e|ium) (\\d+)\\.")).match(QString::fromUtf8(chromium.readAll()));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}
} // namespace

void TestSearch::requestHeadersOfABrowser()
{
    // The page tells the server what it sees of the browser.
    server().setPage("/search", "<html><body>nothing here<script>new Image().src = '/seen?agent=' + "
                                "encodeURIComponent(navigator.userAgent) + '&webdriver=' + navigator.webdriver +"
                                "'&language=' + navigator.language;"
                                "</script></body></html>");

    window().search(QStringLiteral("枸杞子"));

    KORVELA_WAIT(!server().fullRequests().isEmpty());
    const LoopbackServer::Request request = server().fullRequests().constFirst();
    QVERIFY2(request.target.startsWith("/search?"), request.target.constData());
    // The system's language, as a browser of the seller's own would say.
    const QString language = ChromiumProcess::systemLanguage();
    QVERIFY2(request.header("Accept-Language").startsWith(QByteArray(language.toLatin1() + ',')),
             request.header("Accept-Language").constData());
    // A browser of today, the one installed, as a seller's own: not one that says it is headless.
    const int major = installedChromiumMajor();
    QVERIFY(major >= ChromiumProcess::MinimumMajorVersion);
    const QByteArray agent = request.header("User-Agent");
    QVERIFY2(agent.contains(QByteArray(" Chrome/" + QByteArray::number(major) + '.')) &&
                 !agent.contains("HeadlessChrome") && !agent.contains("QtWebEngine") && !agent.contains("  "),
             agent.constData());
    KORVELA_WAIT(server().requests().size() >= 2 && server().requests().at(1).startsWith("/seen?"));
    const QUrlQuery seen(QUrl(QString::fromLatin1(server().requests().at(1))));
    QCOMPARE(seen.queryItemValue(QStringLiteral("agent"), QUrl::FullyDecoded).toLatin1(), agent);
    QCOMPARE(seen.queryItemValue(QStringLiteral("language")), language);
    QCOMPARE(seen.queryItemValue(QStringLiteral("webdriver")), QStringLiteral("false"));
    KORVELA_WAIT_COMPARE(window().activity(), finishedText());
}

void TestSearch::activityWhileLoadingAndTypingStops()
{
    // The body stays unfinished and the reply is held open, so this load cannot complete by
    // itself; just the key press below can end it.
    LoopbackServer::Page slow{"<html><body><p>the rest never comes"};
    slow.behaviour = LoopbackServer::Behaviour::Stall;
    server().setPage("/search", slow);

    window().search(QStringLiteral("tea"));
    // Busy from the query on, before the engine reports the load: a harvest ending now must not say "done".
    QVERIFY(window().session->Busy());
    KORVELA_WAIT_COMPARE(window().activity(), processingText());
    KORVELA_WAIT(server().requests().size() == 1);
    // Gives the load time to end wrongly; still being busy afterwards shows that it is really held
    // open.
    QTest::qWait(300);
    QVERIFY(window().session->Busy());

    window().memo->setFocus();
    // One typed character in the list's input is enough to stop the load, and the activity then
    // ends on the same text as after a completed one.
    QTest::keyClicks(window().memoInput(), QStringLiteral("x"));
    KORVELA_WAIT(!window().session->Busy());
    KORVELA_WAIT_COMPARE(window().activity(), finishedText());
}

void TestSearch::totalGoesWithTheListAtTheNextQuery()
{
    server().setPage("/search", "<html><body><a href=\"item.htm?id=1\">Goji berries 500 g, dried, first batch</a>"
                                "<a href=\"item.htm?id=2\">Goji berries 250 g, second batch, dried</a></body></html>");
    window().search(QStringLiteral("枸杞子"));
    KORVELA_WAIT_COMPARE(window().activity(), finishedText());
    // Both link texts are longer than the 16 units a title needs, so both count.
    QCOMPARE(window().total(), totalText(2));

    // The next page is slow to answer: until it does, neither the old titles nor their count show.
    server().setPage("/search", LoopbackServer::Page{"", "text/html", 200, LoopbackServer::Behaviour::StallHeaders});
    window().search(QStringLiteral("枸杞子 特级"));
    // Checked with no wait in between: search() itself has to clear the list and the total before
    // it returns.
    QVERIFY(window().memo->isEmpty());
    QCOMPARE(window().total(), QString());
    KORVELA_WAIT_COMPARE(window().activity(), processingText());
    // Catches an old total that some later event might put back while the new page is still
    // silent.
    QTest::qWait(500);
    QCOMPARE(window().total(), QString());
}

void TestSearch::windowsAndDialogsRefused()
{
    // The page writes the answers it got into an item link, so the list shows them.
    server().setPage("/search", R"(<html><head><script>
        window.addEventListener('beforeunload', function (e) { e.preventDefault(); e.returnValue = 'stay'; });
        </script></head><body>
        <a id="blank" href="/opened-by-link" target="_blank">a new tab</a>
        <a id="answers" href="item.htm?id=1">no answers yet</a>
        <script>
        alert('alert');
        var confirmed = confirm('Delete everything?');
        var prompted = prompt('Your password?', 'default');
        window.open('/opened-by-script', 'popup');
        document.getElementById('blank').click();
        document.getElementById('answers').textContent = 'answers: confirm=' + confirmed + ' prompt=' + prompted;
        </script></body></html>)");
    QSignalSpy newWindows(window().session, &SearchSession::windowRefused);
    const QWidgetList before = QApplication::topLevelWidgets();

    window().search(QStringLiteral("tea"));
    KORVELA_WAIT_COMPARE(window().activity(), finishedText());

    QCOMPARE(window().memo->lines(), QStringList{QStringLiteral("answers: confirm=false prompt=null")});
    QCOMPARE(QApplication::topLevelWidgets(), before);
    QVERIFY(!QApplication::activeModalWidget());
    // Without the user's click the browser blocks them itself; with one, they are refused.
    const QString opener =
        QStringLiteral("window.open('%1/opened-by-click', 'popup'); true").arg(QString::fromLatin1(server().baseUrl()));
    // Once the finished search has left the page; the popup's start holds the script a while.
    KORVELA_WAIT(runInPage(*window().browser, QStringLiteral("location.href")).toString() ==
                 QStringLiteral("about:blank"));
    QVERIFY(runInPage(*window().browser, opener, true, 3 * LoadTimeoutMs).toBool());
    KORVELA_WAIT_COMPARE(newWindows.size(), 1);
    QTest::qWait(500);
    QCOMPARE(QApplication::topLevelWidgets(), before);
    for (const char *opened : {"/opened-by-script", "/opened-by-link", "/opened-by-click"}) {
        QVERIFY2(!server().requests().contains(opened), opened);
    }

    // The page's before-unload wish does not keep the next query from leaving it.
    server().clearRequests();
    window().search(QStringLiteral("tea again"));
    KORVELA_WAIT(server().requests().contains(
        "/search?initiative_id=staobaoz_&js=1&style=list&q=tea%20again&stats_click=search_radio_all%3A1"));
}

void TestSearch::authenticationRefused()
{
    // What the server guards, it serves only to a request that carries credentials, even empty ones.
    server().setHandler("/search", [](const LoopbackServer::Request &request) {
        // The two replies carry different link texts, so the list alone tells which one the engine
        // received.
        if (!request.header("Authorization").isEmpty()) {
            return LoopbackServer::Page{"<a href='item.htm?id=1'>guarded page served to credentials</a>"};
        }
        return LoopbackServer::Page{"<a href='item.htm?id=2'>the refusal the server sent</a>",
                                    "text/html; charset=utf-8", 401, LoopbackServer::Behaviour::Respond,
                                    "WWW-Authenticate: Basic realm=\"sellers\"\r\n"};
    });

    window().search(QStringLiteral("tea"));
    KORVELA_WAIT_COMPARE(window().activity(), finishedText());

    // The body of the 401 reply is treated as an ordinary page, and its link is listed.
    QCOMPARE(window().memo->lines(), QStringList{QStringLiteral("the refusal the server sent")});
    // Looks at all requests, not just the first, because credentials would normally come with a
    // repeated one.
    for (const LoopbackServer::Request &request : server().fullRequests()) {
        QVERIFY2(request.header("Authorization").isEmpty(), request.head.constData());
    }
}

void TestSearch::pageNavigationPolicy_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<bool>("inFrame");
    QTest::addColumn<QString>("result");

    const QByteArray data = "data:text/html,<a href='item.htm?id=9'>reached through a data address</a>";
    QTest::newRow("main frame: file") << QByteArray("file:///etc/hostname") << false << QStringLiteral("stayed");
    QTest::newRow("main frame: data") << data << false << QStringLiteral("stayed");
    QTest::newRow("main frame: custom scheme")
        << QByteArray("korvela-test://open") << false << QStringLiteral("stayed");
    QTest::newRow("main frame: http") << QByteArray("/landed") << false << QStringLiteral("landed");
    QTest::newRow("main frame: about:blank") << QByteArray("about:blank") << false << QString();
    QTest::newRow("frame: file") << QByteArray("file:///etc/hostname") << true << QStringLiteral("blank");
    // The browser loads a data address in a frame, as an origin of its own cut off from the page
    // (no request to refuse): what it holds stays out of the list.
    QTest::newRow("frame: data") << data << true << QStringLiteral("loaded");
    QTest::newRow("frame: custom scheme") << QByteArray("korvela-test://open") << true << QStringLiteral("blank");
    QTest::newRow("frame: http") << QByteArray("/landed") << true << QStringLiteral("loaded");
}

void TestSearch::pageNavigationPolicy()
{
    QFETCH(QByteArray, target);
    QFETCH(bool, inFrame);
    QFETCH(QString, result);
    // The page tries to go to target, or to open it in a frame, and writes what came of it into
    // an item link, so the list shows it.
    server().setPage("/search", R"(<!DOCTYPE html><html><body>
<a id="result" href="item.htm?id=1">waiting</a>
<script>
var target = ")" + target + R"(";
function report(what) { document.getElementById('result').textContent = 'navigation policy: ' + what; }
document.addEventListener('DOMContentLoaded', function () {
  if ()" + (inFrame ? "true" : "false") +
                                    R"() {
    var frame = document.createElement('iframe');
    frame.src = target;
    document.body.appendChild(frame);
    setTimeout(function () {
      var where;
      try { where = frame.contentWindow.location.href === 'about:blank' ? 'blank' : 'loaded'; }
      catch (e) { where = 'loaded'; }
      report(where);
    }, 800);
  } else {
    location.href = target;
    setTimeout(function () { report('stayed'); }, 800);
  }
});
</script></body></html>)");
    server().setPage("/landed", "<a href='item.htm?id=2'>navigation policy: landed</a>");

    window().search(QStringLiteral("tea"));
    // Outlasts the page's 800 ms timer and leaves time for /landed to load. Without it, the
    // finished text of the first load could be taken for the end, before the page had reported
    // anything. Until then the link reads "waiting", 7 units, which is too short to be listed.
    QTest::qWait(1500);
    KORVELA_WAIT_COMPARE(window().activity(), finishedText());

    const QStringList expected =
        result.isEmpty() ? QStringList{} : QStringList{QStringLiteral("navigation policy: ") + result};
    // Polled as well, because the list may take the reported text a little later than the page
    // writes it.
    KORVELA_WAIT_COMPARE(window().memo->lines(), expected);
}

void TestSearch::openRefuses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("refused");

    // Nothing has to answer at this port: the row checks just that open() accepts the address
    // without throwing.
    QTest::newRow("http") << QStringLiteral("http://127.0.0.1:9/search") << false;
    QTest::newRow("https") << QStringLiteral("https://127.0.0.1:9/search") << false;
    // The blank page is where the browser leaves a page for, never a page to open.
    QTest::newRow("about:blank") << QStringLiteral("about:blank") << true;
    QTest::newRow("file") << QStringLiteral("file:///etc/hostname") << true;
    QTest::newRow("data") << QStringLiteral("data:text/html,x") << true;
    QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << true;
    QTest::newRow("custom scheme") << QStringLiteral("korvela-test://open") << true;
    // The rest of the about scheme is refused too, not just the blank page.
    QTest::newRow("about, not blank") << QStringLiteral("about:config") << true;
}

void TestSearch::openRefuses()
{
    QFETCH(QString, address);
    QFETCH(bool, refused);
    // A flag lets one body serve both outcomes. Just BrowserError counts as a refusal; another
    // exception type would not be caught here.
    bool threw = false;
    try {
        window().browser->open(1, address);
    } catch (const BrowserError &) {
        threw = true;
    }
    QCOMPARE(threw, refused);
}

void TestSearch::hiddenPageNeverShows()
{
    // The page draws itself red, and says so once it has been drawn.
    server().setPage("/search", "<html><body style='background: #ff0000; margin: 0'>red<script>"
                                "requestAnimationFrame(function () { requestAnimationFrame(function () {"
                                " new Image().src = '/drawn'; }); });</script></body></html>");
    QVERIFY(QTest::qWaitForWindowExposed(window().form));
    const QWidgetList before = QApplication::topLevelWidgets();
    window().search(QStringLiteral("tea"));
    KORVELA_WAIT(server().requests().contains("/drawn"));
    KORVELA_WAIT_COMPARE(window().activity(), finishedText());

    // The browser draws it with no window of its own, and nothing of it is in ours.
    QVERIFY(window().browser->process().arguments().contains(QStringLiteral("--headless")));
    QVERIFY(!window().browser->isPageWindowShown());
    QCOMPARE(QApplication::topLevelWidgets(), before);
    const QImage form = window().form->grab().toImage();
    int red = 0;
    for (int y = 0; y < form.height(); ++y) {
        for (int x = 0; x < form.width(); ++x) {
            red += form.pixel(x, y) == qRgb(255, 0, 0);
        }
    }
    QCOMPARE(red, 0);
}

KORVELA_TEST_MAIN(TestSearch)
#include "tst_search.moc"
