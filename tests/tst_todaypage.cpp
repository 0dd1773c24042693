// Today's search page through the real engine: results drawn by script after the load, each a
// card link; pages that never draw any; and pages that try to force harvests.
#include "exportsheets.h"
#include "itemspage.h"
#include "itemtablemodel.h"
#include "rootspage.h"
#include "roottablemodel.h"
#include "testsupport.h"
#include "titlerules.h"
#include "todaypages.h"

#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTableView>

class TestTodayPage : public SearchTestCase
{
    Q_OBJECT

private slots:
    void cardsDrawnAfterTheLoad();
    void adsAndShopLinks();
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

void TestTodayPage::adsAndShopLinks()
{
    const QList<ResultCard> cards = cardsWithAds();
    serveSearchSite(server(), nullptr, WallFixture::None, cards);
    window().search(QStringLiteral("枸杞子"));
    KORVELA_WAIT_COMPARE(window().activity(), finishedText());
    // The list keeps its rule: results' titles alone, each once.
    const QStringList titles = titlesOf(cards);
    QCOMPARE(titles.size(), 5);
    QCOMPARE(window().memo->lines(), titles);

    // Every ordinary and every ad card a row, each item once: the item paid for and among the
    // results too is the result's row, at its card's place.
    auto *items = widgetNamed<ItemsPage>(window().form, "itemsPage");
    KORVELA_WAIT_COMPARE(items->model().rowCount(), 6);
    auto *view = widgetNamed<QTableView>(items, "itemsTableView");
    const QAbstractItemModel *shown = view->model();
    const auto row = [view](int r) { return rowText(view, r); };
    const QString item = QStringLiteral("http://item.taobao.com/item.htm?id=");
    const QStringList expected{
        QStringLiteral("1|1|枸杞原浆 宁夏中宁鲜枸杞汁 30ml*10袋 礼盒装|59.00|10000|宁夏 中卫|杞乡人家|广告|"
                       "https://item.taobao.com/item.htm?id=910001"),
        QStringLiteral("1|2|美国进口 蔓越莓干 500g 无添加 烘焙零食 果干|99.00|1000|美国|ZAKKA零食研究所||") + item +
            QStringLiteral("910003"),
        QStringLiteral("1|3|宁夏特级枸杞子 头茬免洗 500g 大颗粒 正品|129.00|15000|宁夏 银川|中宁枸杞旗舰店||"
                       "https://detail.tmall.com/item.htm?id=910002&skuId=910009"),
        QStringLiteral("1|4|日本进口 北海道黑豆茶 20包 袋泡茶 正品直邮|59.00|2000|日本|天猫超市||"
                       "https://detail.tmall.hk/hk/item.htm?id=910004"),
        QStringLiteral("1|5|宁夏枸杞 小铺自产 头茬 250g 免洗 包邮||300|中国台湾|枸杞小铺||") + item +
            QStringLiteral("910005"),
        QStringLiteral("1|6|韩国进口 海苔 即食 儿童零食 10包 原味|59.00|1000|韩国|首尔小铺||") + item +
            QStringLiteral("910006"),
    };
    for (int r = 0; r < expected.size(); ++r) {
        QCOMPARE(row(r), expected.at(r));
    }
    QCOMPARE(items->model().rows().at(1).id, QStringLiteral("910003"));
    // The card's own words of the price when it says more than a number.
    QCOMPARE(shown->index(0, ItemTableModel::PriceColumn).data(Qt::ToolTipRole).toString(), QStringLiteral("券后¥59"));
    QCOMPARE(shown->index(1, ItemTableModel::PriceColumn).data(Qt::ToolTipRole).toString(), QStringLiteral("¥99-199"));
    QCOMPARE(shown->index(3, ItemTableModel::PriceColumn).data(Qt::ToolTipRole).toString(), QStringLiteral("¥５９起"));
    QCOMPARE(shown->index(0, ItemTableModel::SalesColumn).data(Qt::ToolTipRole).toString(), QStringLiteral("月销1万+"));
    // "1万+" is a lower bound, so the sum is one too.
    QCOMPARE(widgetNamed<QLabel>(items, "itemsSummaryLabel")->text().section(u'\n', 0, 0),
             QStringLiteral("共6件宝贝，其中广告1件，6件有销量，销量合计29300+"));

    // 广告 sorts: the ad's row first, descending.
    QCOMPARE(shown->headerData(ItemTableModel::AdColumn, Qt::Horizontal).toString(), QStringLiteral("广告"));
    view->sortByColumn(ItemTableModel::AdColumn, Qt::AscendingOrder);
    QCOMPARE(shown->index(5, ItemTableModel::AdColumn).data().toString(), QStringLiteral("广告"));
    view->sortByColumn(ItemTableModel::AdColumn, Qt::DescendingOrder);
    QCOMPARE(row(0), expected.at(0));

    // The copies hold the column too.
    QApplication::clipboard()->clear();
    QTest::mouseClick(widgetNamed<QPushButton>(items, "itemsCopyAllPushButton"), Qt::LeftButton);
    const QStringList lines = QApplication::clipboard()->mimeData()->text().split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines.at(0), QStringLiteral("页\t位\t标题\t价格\t销量\t销量原文\t地区\t店铺\t宝贝ID\t链接\t广告"));
    QCOMPARE(lines.at(1).split(u'\t').value(10), QStringLiteral("广告"));
    QCOMPARE(lines.at(2).split(u'\t').value(10), QString());
    // Pasted, the copy reads as the export's sheet: its columns in its order.
    QCOMPARE(lines.at(0).split(u'\t'), itemsSheet(items->exportRows()).header);
    QVERIFY(QApplication::clipboard()->mimeData()->html().contains(QStringLiteral("<td>广告</td>")));

    // The export's rows: the column 广告 in the sheet and the CSV, in the view's order.
    const ExportSheet sheet = itemsSheet(items->exportRows());
    QCOMPARE(sheet.header.value(10), QStringLiteral("广告"));
    QCOMPARE(sheet.rows.size(), 6);
    QCOMPARE(sheet.rows.at(0).value(10).text, QStringLiteral("广告"));
    QCOMPARE(sheet.rows.at(0).value(8).text, QStringLiteral("910001"));
    QCOMPARE(sheet.rows.at(1).value(10).text, QString());

    // The roots: the results' titles alone, until "含广告宝贝" is ticked.
    auto *roots = widgetNamed<RootsPage>(window().form, "rootsPage");
    auto *withAds = widgetNamed<QCheckBox>(roots, "withAdsCheckBox");
    QCOMPARE(withAds->text(), QStringLiteral("含广告宝贝"));
    QVERIFY(!withAds->isChecked());
    const auto rootSales = [roots] {
        const QAbstractItemModel *model = widgetNamed<QTableView>(roots, "rootsTableView")->model();
        QHash<QString, QString> sales;
        for (int r = 0; r < model->rowCount(); ++r) {
            sales.insert(model->index(r, RootTableModel::WordColumn).data().toString(),
                         model->index(r, RootTableModel::SalesColumn).data().toString());
        }
        return sales;
    };
    const auto summary = [roots] { return widgetNamed<QLabel>(roots, "rootsSummaryLabel")->text(); };
    KORVELA_WAIT(roots->table().titleCount == 5 && summary().contains(QStringLiteral("销量合计19300+")));
    // 枸杞 stands in the titles of 15000 ("1.5万+", a lower bound) and 300; 原浆 in the ad's title alone.
    QCOMPARE(rootSales().value(QStringLiteral("枸杞")), QStringLiteral("15300+"));
    QVERIFY(!rootSales().contains(QStringLiteral("原浆")));

    withAds->click();
    KORVELA_WAIT(roots->table().titleCount == 6 && summary().contains(QStringLiteral("销量合计29300+")));
    QCOMPARE(rootSales().value(QStringLiteral("枸杞")), QStringLiteral("25300+"));
    QCOMPARE(rootSales().value(QStringLiteral("原浆")), QStringLiteral("10000+"));
    // The list stays the results'.
    QCOMPARE(window().memo->lines(), titles);

    withAds->click();
    KORVELA_WAIT(roots->table().titleCount == 5 && summary().contains(QStringLiteral("销量合计19300")));
    QVERIFY(!rootSales().contains(QStringLiteral("原浆")));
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
