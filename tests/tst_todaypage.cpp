// Today's search page through the real engine: results drawn by script after the load, each a
// card link; pages that never draw any; and pages that try to force harvests.
#include "testsupport.h"
#include "titlerules.h"
#include "todaypages.h"

#include <QElapsedTimer>
#include <QSignalSpy>

class TestTodayPage : public SearchTestCase
{
    Q_OBJECT

private slots:
    void cardsDrawnAfterTheLoad();
    void pageWithoutResultsFinishesOnceSettled();
    void laterDrawingIsFollowed();
    void sameDocumentNavigationsKeepTheSearch_data();
    void sameDocumentNavigationsKeepTheSearch();
    void forgedReadyReportsRaiseNoHarvest();
    void linkChangeNoticesAreCoalesced();
};

void TestTodayPage::cardsDrawnAfterTheLoad()
{
    const QList<ResultCard> cards = sampleCards();
    const QStringList titles = titlesOf(cards);
    QCOMPARE(titles.size(), 4);
    serveSearchSite(server(), nullptr, WallFixture::None, cards, 600);
    // Connected after the window's own handlers: "查询完毕..." never stands beside a list still changing.
    QStringList finishedBesideOtherList;
    connect(window().session, &SearchSession::titlesChanged, window().form, [&] {
        if (window().activity() == finishedText()) {
            finishedBesideOtherList.append(window().memo->lines().join(u'|'));
        }
    });
    connect(window().session, &SearchSession::finished, window().form, [&] {
        if (window().memo->lines() != titles) {
            finishedBesideOtherList.append(window().memo->lines().join(u'|'));
        }
    });

    window().search(QStringLiteral("枸杞子"));

    KORVELA_WAIT(window().activity() == finishedText() && window().memo->lines() == titles);
    QCOMPARE(window().total(), totalText(int(titles.size())));
    QVERIFY2(finishedBesideOtherList.isEmpty(), qPrintable(finishedBesideOtherList.join(u'\n')));
    // The cards really came after the load had ended.
    QByteArray drawn;
    for (const QByteArray &target : server().requests()) {
        if (target.startsWith("/drawn")) {
            drawn = target;
        }
    }
    QVERIFY2(drawn.endsWith("state=complete"), drawn.constData());
}

void TestTodayPage::pageWithoutResultsFinishesOnceSettled()
{
    serveSearchSite(server(), nullptr, WallFixture::None, {}, 100);
    // The page's beacon reports its drawing, after its load had ended.
    QElapsedTimer sinceDrawn;
    connect(&server(), &LoopbackServer::requested, this, [&](const QByteArray &target) {
        if (target.startsWith("/drawn")) {
            sinceDrawn.start();
        }
    });
    window().search(QStringLiteral("无此宝贝"));

    KORVELA_WAIT_COMPARE(window().activity(), finishedText());
    QVERIFY(sinceDrawn.isValid());
    // Settled 1.5 s after the load end, which came shortly before the drawing; generous above for
    // a loaded machine.
    const qint64 settled = sinceDrawn.elapsed();
    QVERIFY2(settled >= SearchSession::SettleMs - 400 && settled <= 3 * SearchSession::SettleMs,
             qPrintable(QStringLiteral("finished %1 ms after the drawing").arg(settled)));
    QCOMPARE(window().total(), totalText(0));
    QVERIFY(window().memo->isEmpty());
    QVERIFY(!window().session->Busy());
}

void TestTodayPage::laterDrawingIsFollowed()
{
    // A first batch soon after the parse, a second one well after the load; the first titles stop
    // the load, and the list still follows the page.
    server().setPage("/search", R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>
<div id="list"></div><script>
function add(n) {
  var a = document.createElement('a');
  a.href = '//item.taobao.com/item.htm?id=' + n;
  a.textContent = 'Goji berries, dried, lot number ' + n;
  document.getElementById('list').appendChild(a);
}
document.addEventListener('DOMContentLoaded', function () {
  setTimeout(function () { add(1); add(2); }, 200);
  setTimeout(function () { add(3); add(4); add(5); }, 1200);
});
</script></body></html>)");
    window().search(QStringLiteral("goji"));

    KORVELA_WAIT_COMPARE(window().memo->lineCount(), 5);
    KORVELA_WAIT_COMPARE(window().activity(), finishedText());
    QCOMPARE(window().memo->lines().constLast(), QStringLiteral("Goji berries, dried, lot number 5"));
    QCOMPARE(window().total(), totalText(5));
}

void TestTodayPage::sameDocumentNavigationsKeepTheSearch_data()
{
    QTest::addColumn<bool>("draws");
    QTest::newRow("then draws results") << true;
    QTest::newRow("then draws none") << false;
}

void TestTodayPage::sameDocumentNavigationsKeepTheSearch()
{
    QFETCH(bool, draws);
    // Pages that keep their state in the address move within the document before they draw.
    server().setPage("/search", R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>
<div id="list"></div><script>
document.addEventListener('DOMContentLoaded', function () {
  history.pushState({ page: 1 }, '', location.pathname + location.search + '&page=1');
  setTimeout(function () { location.hash = '#list'; }, 100);
  setTimeout(function () {
    history.replaceState({ page: 1 }, '', location.pathname + '?q=tea&page=1#top');
    if ()" + QByteArray(draws ? "true" : "false") +
                                    R"() {
      var a = document.createElement('a');
      a.href = '//item.taobao.com/item.htm?id=7';
      a.textContent = 'Goji berries drawn after a pushState';
      document.getElementById('list').appendChild(a);
    }
  }, 400);
});
</script></body></html>)");
    window().search(QStringLiteral("tea"));

    KORVELA_WAIT_COMPARE(window().activity(), finishedText());
    const QStringList expected =
        draws ? QStringList{QStringLiteral("Goji berries drawn after a pushState")} : QStringList{};
    QCOMPARE(window().memo->lines(), expected);
    QCOMPARE(window().total(), totalText(int(expected.size())));
    QVERIFY(!window().session->Busy());
}

void TestTodayPage::forgedReadyReportsRaiseNoHarvest()
{
    // The page logs what a ready report might look like, under the watch script's source name,
    // every 4 ms for two seconds.
    server().setPage("/search", R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>
<a href="item.htm?id=1">Goji berries 500 g, dried</a>
<script>
var n = 0;
var forge = setInterval(function () {
  eval("console.log('document-ready')\n//# sourceURL=userscript:korvela-watch");
  eval("console.log('0123456789abcdef0123456789abcdef ready x')\n//# sourceURL=userscript:korvela-watch");
  if (++n >= 500) { clearInterval(forge); document.title = 'done'; }
}, 4);
</script></body></html>)");
    QSignalSpy reads(window().session, &SearchSession::linksReadStarted);
    window().search(QStringLiteral("tea"));

    KORVELA_WAIT_COMPARE(window().activity(), finishedText());
    QTest::qWait(2500);
    // DOM-ready, the load's end and the last look before finishing: the page's reports add nothing.
    QVERIFY2(reads.size() <= 3, qPrintable(QString::number(reads.size())));
    QCOMPARE(window().memo->lines(), QStringList{QStringLiteral("Goji berries 500 g, dried")});
}

void TestTodayPage::linkChangeNoticesAreCoalesced()
{
    // A page that changes a link every 5 ms for two seconds.
    server().setPage("/search", R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>
<a id="a" href="item.htm?id=0">Goji berries 500 g, dried</a>
<script>
document.addEventListener('DOMContentLoaded', function () {
  var n = 0, a = document.getElementById('a');
  var churn = setInterval(function () {
    a.href = 'item.htm?id=' + (++n);
    if (n >= 400) { clearInterval(churn); }
  }, 5);
});
</script></body></html>)");
    QElapsedTimer clock;
    clock.start();
    QList<qint64> readTimes;
    connect(window().session, &SearchSession::linksReadStarted, this, [&] { readTimes.append(clock.elapsed()); });
    window().search(QStringLiteral("tea"));
    KORVELA_WAIT_COMPARE(window().activity(), finishedText());
    QTest::qWait(2500);

    // The changes are read at most once per 200 ms: only DOM-ready, the load's end and the last
    // look before finishing come sooner after the read before them.
    int close = 0;
    for (int i = 1; i < readTimes.size(); ++i) {
        if (readTimes.at(i) - readTimes.at(i - 1) < SearchSession::ChangeNoticeMs - 5) {
            ++close;
        }
    }
    QVERIFY2(close <= 3, qPrintable(QStringLiteral("%1 reads, %2 close together").arg(readTimes.size()).arg(close)));
    // The changes went on for two seconds and were followed, not ignored, until it settled.
    QVERIFY(readTimes.size() >= 6);
    QCOMPARE(window().memo->lines(), QStringList{QStringLiteral("Goji berries 500 g, dried")});
}

KORVELA_TEST_MAIN(TestTodayPage)
#include "tst_todaypage.moc"
