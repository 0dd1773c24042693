// The title harvest through the real engine: the rules on a fixture page, the status texts, and
// what may happen while a harvest's titles are still reaching the list.
#include "fixturepages.h"
#include "testsupport.h"
#include "titlerules.h"

#include <QDeadlineTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {
const QString Long300 = QString(300, u'杞');

// Every rule of the harvest on one page, with the list it must give.
const QByteArray RulesPage = R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>
<a href="item.htm?id=1">fifteen units..</a>
<a href="item.htm?id=2">sixteen units...</a>
<a href="ITEM.HTM?id=3">capital marker in the address</a>
<a href="/shop.htm?id=4">a shop page, not an item page</a>
<a href="item.htm?id=5">Goji berries, 500 g bag</a>
<a href="item.htm?id=6">Goji berries, 500 g bag</a>
<a href="item.htm?id=7">GOJI BERRIES, 500 G BAG</a>
<a href="item.htm?id=8">Goji berries, 500 g</a>
<a href="item.htm?id=9"><span>Nested</span> <b>markup</b> in a title</a>
<a href="item.htm?id=10">Broken over<br>two lines, title</a>
<a href="item.htm?id=11">Broken over two lines, title</a>
<a href="item.htm?id=17"><div>Badge</div><div>A first line long enough</div><div>¥39.90</div></a>
<a href="item.htm?id=12">)" + Long300.toUtf8() +
                             R"(</a>
<a href="item.htm?id=13">)" + Long300.toUtf8() +
                             R"(</a>
<a href="item.htm?id=14">Visible part<span style="display:none"> hidden part</span> only</a>
<a href="item.htm?id=15"></a>
<map name="m"><area href="item.htm?id=16" alt="an area link has no inner text" shape="rect" coords="0,0,9,9"></map>
<img usemap="#m" width="10" height="10" alt="">
</body></html>)";

const QStringList RulesTitles{
    QStringLiteral("sixteen units..."),
    QStringLiteral("Goji berries, 500 g bag"),
    QStringLiteral("Goji berries, 500 g"),
    QStringLiteral("Nested markup in a title"),
    // Its first line is short: the title is the line after the break.
    QStringLiteral("two lines, title"),
    QStringLiteral("Broken over two lines, title"),
    QStringLiteral("A first line long enough"),
    Long300,
    QStringLiteral("Visible part only"),
};

bool hasNoDuplicates(const QStringList &lines)
{
    QSet<QString> seen;
    for (const QString &line : lines) {
        if (seen.contains(line.toCaseFolded())) {
            return false;
        }
        seen.insert(line.toCaseFolded());
    }
    return true;
}
} // namespace

class TestHarvestEngine : public SearchTestCase
{
    Q_OBJECT

private slots:
    void fixturePage();
    void finishedSearchLeavesNothingLoading_data();
    void finishedSearchLeavesNothingLoading();
    void noticeWhileBusyLeavesActivity();
    void faultyPages_data();
    void faultyPages();
    void neverFinishingPageCanBeQueriedAgain();
    void queryRightAfterFinishReachesServer();
    void listOutlastsTheStoppedLoad();
    void titlesOfABodyStillArriving();

    void midHarvest_data();
    void midHarvest();
    void linksRemovedDuringTheHarvest();

private:
    // Runs action, queued, once the list holds `lines` lines during a harvest.
    void atLine(int lines, std::function<void()> action);
};

void TestHarvestEngine::atLine(int lines, std::function<void()> action)
{
    auto done = std::make_shared<bool>(false);
    connect(window().memo, &TitleMemo::changed, window().memo, [this, lines, action, done] {
        if (!*done && window().memo->lineCount() == lines) {
            *done = true;
            QMetaObject::invokeMethod(window().memo, action, Qt::QueuedConnection);
        }
    });
}

void TestHarvestEngine::fixturePage()
{
    server().setPage("/search", RulesPage);
    window().search(QStringLiteral("枸杞子"));

    KORVELA_WAIT_COMPARE(window().activity(), finishedText());
    QCOMPARE(window().memo->lines(), RulesTitles);
    QCOMPARE(window().total(), QStringLiteral("共[9条]"));
    QCOMPARE(window().memo->findChild<QPlainTextEdit *>()->verticalScrollBar()->value(), 0);
    QVERIFY(!window().session->Busy());
}

void TestHarvestEngine::noticeWhileBusyLeavesActivity()
{
    // Links but no titles, and an image that never arrives: the document-ready notice comes
    // while the engine is still busy, and nothing stops the load.
    server().setPage("/search", itemLinksPage(0, 1, "<a href='/shop'>a shop</a><img src='/never.png'>"));
    server().setPage("/never.png", LoopbackServer::Page{"", "image/png", 200, LoopbackServer::Behaviour::StallHeaders});

    window().search(QStringLiteral("tea"));
    KORVELA_WAIT_COMPARE(window().activity(), processingText());
    QTest::qWait(SearchSession::SettleMs + 500);
    QVERIFY(window().session->Busy());
    QCOMPARE(window().activity(), processingText());
}

void TestHarvestEngine::finishedSearchLeavesNothingLoading_data()
{
    QTest::addColumn<LoopbackServer::Page>("page");
    QTest::addColumn<QByteArray>("held");
    // A parsed document whose image never comes: the page's own requests must go on, so the
    // engine is left alone until the search is finished and the page is left; then the image's
    // connection closes.
    QTest::newRow("image never comes") << LoopbackServer::Page{itemLinksPage(3, 3, "<img src='/never.png'>")}
                                       << QByteArray("/never.png");
    // Neither does a script that never ends its request hold the search.
    QTest::newRow("page request never answered")
        << LoopbackServer::Page{itemLinksPage(3, 3, "<script>fetch('/never.png');</script>")}
        << QByteArray("/never.png");
}

void TestHarvestEngine::finishedSearchLeavesNothingLoading()
{
    QFETCH(LoopbackServer::Page, page);
    QFETCH(QByteArray, held);
    server().setPage("/search", page);
    server().setPage("/never.png", LoopbackServer::Page{"", "image/png", 200, LoopbackServer::Behaviour::StallHeaders});
    // What the user saw when the engine really let go of the held connection.
    QString seenAtClose = QStringLiteral("(open)");
    connect(&server(), &LoopbackServer::connectionClosed, this, [&](const QByteArray &target) {
        if (target.startsWith(held)) {
            seenAtClose = window().activity();
        }
    });
    window().search(QStringLiteral("tea"));

    KORVELA_WAIT_COMPARE(window().activity(), finishedText());
    QCOMPARE(window().memo->lineCount(), 3);
    QVERIFY(!window().session->Busy());
    KORVELA_WAIT(seenAtClose != QStringLiteral("(open)"));
    QCOMPARE(seenAtClose, finishedText());
}

void TestHarvestEngine::faultyPages_data()
{
    using B = LoopbackServer::Behaviour;
    QTest::addColumn<LoopbackServer::Page>("page");
    QTest::addColumn<int>("titles");
    QTest::addColumn<QString>("activity");

    QTest::newRow("no links") << LoopbackServer::Page{"<html><body><p>no links at all</p></body></html>"} << 0
                              << finishedText();
    QTest::newRow("404") << LoopbackServer::Page{"<html><body><a href='item.htm?id=1'>not found page is a page "
                                                 "too</a></body></html>",
                                                 "text/html", 404}
                         << 1 << finishedText();
    QTest::newRow("connection reset") << LoopbackServer::Page{"", "text/html", 200, B::Reset} << 0 << unreachableText();
    QTest::newRow("plain text") << LoopbackServer::Page{"<a href='item.htm?id=1'>looks like a title but is text</a>",
                                                        "text/plain"}
                                << 0 << finishedText();
    QTest::newRow("json") << LoopbackServer::Page{"{\"a\": 1}", "application/json"} << 0 << finishedText();
    // Never a document: the previous search's page stays in the engine.
    QTest::newRow("download") << LoopbackServer::Page{"binary", "application/octet-stream"} << 0 << finishedText();
    QTest::newRow("download by its headers")
        << LoopbackServer::Page{"<a href='item.htm?id=1'>an attachment is no page at all</a>", "text/html", 200,
                                B::Respond, "Content-Disposition: attachment; filename=\"x.html\"\r\n"}
        << 0 << finishedText();
    QTest::newRow("no content (navigation aborted)")
        << LoopbackServer::Page{"", "text/html", 204} << 0 << finishedText();
}

void TestHarvestEngine::faultyPages()
{
    QFETCH(LoopbackServer::Page, page);
    QFETCH(int, titles);
    QFETCH(QString, activity);
    // A real search first, whose page stays loaded if the next one never becomes a document.
    server().setPage("/search", itemLinksPage(13, 13));
    window().search(QStringLiteral("goji"));
    KORVELA_WAIT(window().activity() == finishedText() && window().memo->lineCount() == 13);
    window().status->setPanelText(StatusPanels::ActivityPanel, QString());

    server().setPage("/search", page);
    window().search(QStringLiteral("tea"));
    KORVELA_WAIT_COMPARE(window().activity(), activity);
    // Let any late notice of either page arrive.
    QTest::qWait(SearchSession::SettleMs);

    QCOMPARE(window().activity(), activity);
    QCOMPARE(window().memo->lineCount(), titles);
    QCOMPARE(window().total(), totalText(titles));
    QVERIFY(!window().memo->lines().contains(itemTitle(0, 13)));
}

void TestHarvestEngine::neverFinishingPageCanBeQueriedAgain()
{
    server().setPage("/search",
                     LoopbackServer::Page{"<html><body>", "text/html", 200, LoopbackServer::Behaviour::StallHeaders});
    window().search(QStringLiteral("tea"));
    KORVELA_WAIT_COMPARE(window().activity(), processingText());
    KORVELA_WAIT_COMPARE(server().requests().size(), 1);

    server().setPage("/search", itemLinksPage(3, 3));
    window().search(QStringLiteral("tea"));
    KORVELA_WAIT_COMPARE(window().activity(), finishedText());
    QCOMPARE(window().memo->lineCount(), 3);
}

void TestHarvestEngine::queryRightAfterFinishReachesServer()
{
    // A notice still on its way for the page just harvested must not be taken for the next
    // page's, whose first title would stop the new load before it reached the server.
    server().setPage("/search", itemLinksPage(1000, 1000));
    for (int i = 0; i < 8; ++i) {
        server().clearRequests();
        window().status->setPanelText(StatusPanels::ActivityPanel, QString());
        window().search(QStringLiteral("tea %1").arg(i));
        // Polled tightly, so the next query follows the finish as a quick user's would.
        QDeadlineTimer deadline(LoadTimeoutMs);
        while (!(window().activity() == finishedText() && window().memo->lineCount() == 1000) &&
               !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        // Only the query's own page counts: the browser asks for the site's icon of its own accord.
        QStringList searches;
        for (const QByteArray &target : server().requests()) {
            if (target.startsWith("/search?")) {
                searches.append(QString::fromLatin1(target));
            }
        }
        QCOMPARE(searches.size(), 1);
        QVERIFY2(searches.constFirst().contains(QStringLiteral("q=tea%20%1&").arg(i)),
                 qPrintable(searches.constFirst()));
    }
}

void TestHarvestEngine::listOutlastsTheStoppedLoad()
{
    // The first title stops the load (its image never comes); the engine's late word on that stop
    // must not empty the list.
    server().setPage("/search", itemLinksPage(1000, 1000, "<img src='/never.png'>"));
    server().setPage("/never.png", LoopbackServer::Page{"", "image/png", 200, LoopbackServer::Behaviour::StallHeaders});
    for (int i = 0; i < 4; ++i) {
        window().search(QStringLiteral("tea %1").arg(i));
        KORVELA_WAIT_COMPARE(window().memo->lineCount(), 1000);
        KORVELA_WAIT_COMPARE(window().activity(), finishedText());
        QTest::qWait(400);
        QCOMPARE(window().memo->lineCount(), 1000);
        QCOMPARE(window().total(), QStringLiteral("共[1000条]"));
    }
}

void TestHarvestEngine::titlesOfABodyStillArriving()
{
    // The rest of the body never comes: the titles that came are listed all the same, and a link
    // the page changes after they were read is read again.
    QByteArray body = "<!DOCTYPE html><html><head><meta charset='utf-8'></head><body>\n";
    for (int i = 0; i < 5; ++i) {
        body += "<div><a href='item.htm?id=" + QByteArray::number(i) + "'>" + itemTitle(i, 5).toUtf8() + "</a></div>\n";
    }
    body += "<script>setTimeout(function () { document.links[0].textContent = 'Goji berries, renamed while loading'; },"
            " 1500);</script>\n";
    server().setPage("/search",
                     LoopbackServer::Page{body, "text/html; charset=utf-8", 200, LoopbackServer::Behaviour::Stall});
    window().search(QStringLiteral("tea"));

    KORVELA_WAIT_COMPARE(window().memo->lineCount(), 5);
    QCOMPARE(window().activity(), processingText());
    KORVELA_WAIT_COMPARE(window().memo->lines().value(0), QStringLiteral("Goji berries, renamed while loading"));
    QCOMPARE(window().memo->lineCount(), 5);
    QCOMPARE(window().activity(), processingText());
}

void TestHarvestEngine::midHarvest_data()
{
    QTest::addColumn<QString>("event");
    QTest::newRow("query clicked") << QStringLiteral("query");
}

void TestHarvestEngine::midHarvest()
{
    QFETCH(QString, event);
    constexpr int Distinct = 400;
    server().setPage("/search", itemLinksPage(1200, Distinct));
    QSignalSpy notices(window().session, &SearchSession::titlesChanged);

    atLine(50, [this, event] {
        if (event == u"query") {
            QTest::mouseClick(window().queryButton, Qt::LeftButton);
        }
    });
    window().search(QStringLiteral("tea"));

    KORVELA_WAIT(window().activity() == finishedText() && !window().session->Busy() &&
                 window().memo->lineCount() == Distinct);
    // Let any late notice run its harvest to the end.
    QTest::qWait(200);
    KORVELA_WAIT_COMPARE(window().total(), totalText(window().memo->lineCount()));
    const QStringList lines = window().memo->lines();
    QVERIFY(hasNoDuplicates(lines));
    QCOMPARE(lines.size(), Distinct);
    QVERIFY(notices.size() >= 2);
    if (event == u"query") {
        // The harvest interrupted by the new query must not stop the new load with an old title.
        QCOMPARE(server().requests().count(server().requests().constFirst()), 2);
    }
}

void TestHarvestEngine::linksRemovedDuringTheHarvest()
{
    // The page empties itself shortly after it is parsed, while the first harvest still fills the
    // list. That harvest lists the snapshot it read; the removal brings a notice of its own, whose
    // harvest leaves the list as the page now is: empty.
    server().setPage("/search", itemLinksPage(1500, 1500,
                                              "<script>document.addEventListener('DOMContentLoaded', function () {"
                                              " setTimeout(function () { document.body.innerHTML = '<p>gone</p>'; },"
                                              " 300); });</script>"));
    int mostLines = 0;
    connect(window().memo, &TitleMemo::changed, this,
            [&] { mostLines = std::max(mostLines, window().memo->lineCount()); });
    window().search(QStringLiteral("tea"));

    KORVELA_WAIT(window().activity() == finishedText() && mostLines > 0 && window().memo->isEmpty());
    QTest::qWait(300);
    QVERIFY(window().memo->isEmpty());
    QCOMPARE(window().total(), totalText(0));
}

KORVELA_TEST_MAIN(TestHarvestEngine)
#include "tst_harvestengine.moc"
