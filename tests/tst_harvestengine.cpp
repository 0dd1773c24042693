// The title harvest through the real engine: the rules on a fixture page, the status texts, and
// everything that may happen while a walk hands control to the event loop.
#include "fixturepages.h"
#include "loopbackserver.h"
#include "startup.h"
#include "testsupport.h"
#include "titlerules.h"

#include <QDeadlineTimer>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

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
    QStringLiteral("Broken over two lines, title"),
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

class TestHarvestEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fixturePage();
    void noticeWhileBusyLeavesActivity();
    void faultyPages_data();
    void faultyPages();
    void neverFinishingPageCanBeQueriedAgain();
    void queryRightAfterFinishReachesServer();
    void listOutlastsTheStoppedLoad();

    void midWalk_data();
    void midWalk();
    void closeMidWalkWaitsForTheWalk();
    void linksRemovedDuringTheWalk();

private:
    // Runs action, queued, once the list holds `lines` lines during a walk.
    void atLine(int lines, std::function<void()> action);

    LoopbackServer *m_server = nullptr;
    std::unique_ptr<SearchWindow> m_window;
};

void TestHarvestEngine::initTestCase()
{
    prepareApplication();
}

void TestHarvestEngine::init()
{
    m_server = new LoopbackServer(this);
    m_window = std::make_unique<SearchWindow>(m_server->host());
}

void TestHarvestEngine::cleanup()
{
    m_window.reset();
    delete m_server;
}

void TestHarvestEngine::atLine(int lines, std::function<void()> action)
{
    auto done = std::make_shared<bool>(false);
    connect(m_window->memo, &TitleMemo::changed, m_window->memo, [this, lines, action, done] {
        if (!*done && m_window->memo->lineCount() == lines) {
            *done = true;
            QMetaObject::invokeMethod(m_window->memo, action, Qt::QueuedConnection);
        }
    });
}

void TestHarvestEngine::fixturePage()
{
    m_server->setPage("/search", RulesPage);
    m_window->search(QStringLiteral("枸杞子"));

    QTRY_COMPARE_WITH_TIMEOUT(m_window->activity(), finishedText(), LoadTimeoutMs);
    QCOMPARE(m_window->memo->lines(), RulesTitles);
    QCOMPARE(m_window->total(), QStringLiteral("共[7条]"));
    QCOMPARE(m_window->memo->verticalScrollBar()->value(), 0);
    QVERIFY(!m_window->browser->Busy());
}

void TestHarvestEngine::noticeWhileBusyLeavesActivity()
{
    // Links but no titles, and an image that never arrives: the document-ready notice comes
    // while the engine is still busy, and nothing stops the load.
    m_server->setPage("/search", itemLinksPage(0, 1, "<a href='/shop'>a shop</a><img src='/never.png'>"));
    m_server->setPage("/never.png",
                      LoopbackServer::Page{"", "image/png", 200, LoopbackServer::Behaviour::StallHeaders});

    m_window->search(QStringLiteral("tea"));
    QTRY_COMPARE_WITH_TIMEOUT(m_window->total(), totalText(0), LoadTimeoutMs);
    QVERIFY(m_window->browser->Busy());
    QCOMPARE(m_window->activity(), processingText());
}

void TestHarvestEngine::faultyPages_data()
{
    using B = LoopbackServer::Behaviour;
    QTest::addColumn<LoopbackServer::Page>("page");

    QTest::newRow("no links") << LoopbackServer::Page{"<html><body><p>no links at all</p></body></html>"};
    QTest::newRow("404") << LoopbackServer::Page{"<html><body><a href='item.htm?id=1'>not found page is a page "
                                                 "too</a></body></html>",
                                                 "text/html", 404};
    QTest::newRow("connection reset") << LoopbackServer::Page{"", "text/html", 200, B::Reset};
    QTest::newRow("plain text") << LoopbackServer::Page{"<a href='item.htm?id=1'>looks like a title but is text</a>",
                                                        "text/plain"};
    QTest::newRow("json") << LoopbackServer::Page{"{\"a\": 1}", "application/json"};
    QTest::newRow("download") << LoopbackServer::Page{"binary", "application/octet-stream"};
}

void TestHarvestEngine::faultyPages()
{
    QFETCH(LoopbackServer::Page, page);
    m_server->setPage("/search", page);
    m_window->memo->appendLine(QStringLiteral("left over from an earlier search"));

    m_window->search(QStringLiteral("tea"));
    QTRY_COMPARE_WITH_TIMEOUT(m_window->activity(), finishedText(), LoadTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->total(), totalText(m_window->memo->lineCount()), LoadTimeoutMs);
    QVERIFY(m_window->memo->lineCount() <= 1);
    QVERIFY(!m_window->memo->lines().contains(QStringLiteral("left over from an earlier search")));
}

void TestHarvestEngine::neverFinishingPageCanBeQueriedAgain()
{
    m_server->setPage("/search",
                      LoopbackServer::Page{"<html><body>", "text/html", 200, LoopbackServer::Behaviour::StallHeaders});
    m_window->search(QStringLiteral("tea"));
    QTRY_COMPARE_WITH_TIMEOUT(m_window->activity(), processingText(), LoadTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requests().size(), 1, LoadTimeoutMs);

    m_server->setPage("/search", itemLinksPage(3, 3));
    m_window->search(QStringLiteral("tea"));
    QTRY_COMPARE_WITH_TIMEOUT(m_window->activity(), finishedText(), LoadTimeoutMs);
    QCOMPARE(m_window->memo->lineCount(), 3);
}

void TestHarvestEngine::queryRightAfterFinishReachesServer()
{
    // A notice still on its way for the page just harvested must not be taken for the next
    // page's, whose first title would stop the new load before it reached the server.
    m_server->setPage("/search", itemLinksPage(1000, 1000));
    for (int i = 0; i < 8; ++i) {
        m_server->clearRequests();
        m_window->status->setPanelText(StatusPanels::ActivityPanel, QString());
        m_window->search(QStringLiteral("tea %1").arg(i));
        // Polled tightly, so the next query follows the finish as a quick user's would.
        QDeadlineTimer deadline(LoadTimeoutMs);
        while (!(m_window->activity() == finishedText() && m_window->memo->lineCount() == 1000) &&
               !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        QCOMPARE(m_server->requests().size(), 1);
    }
}

void TestHarvestEngine::listOutlastsTheStoppedLoad()
{
    // The first title stops the load (its image never comes); the engine's late word on that stop
    // must not empty the list.
    m_server->setPage("/search", itemLinksPage(1000, 1000, "<img src='/never.png'>"));
    m_server->setPage("/never.png",
                      LoopbackServer::Page{"", "image/png", 200, LoopbackServer::Behaviour::StallHeaders});
    for (int i = 0; i < 4; ++i) {
        m_window->search(QStringLiteral("tea %1").arg(i));
        QTRY_COMPARE_WITH_TIMEOUT(m_window->memo->lineCount(), 1000, LoadTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_window->activity(), finishedText(), LoadTimeoutMs);
        QTest::qWait(400);
        QCOMPARE(m_window->memo->lineCount(), 1000);
        QCOMPARE(m_window->total(), QStringLiteral("共[1000条]"));
    }
}

void TestHarvestEngine::midWalk_data()
{
    QTest::addColumn<QString>("event");
    QTest::newRow("query clicked") << QStringLiteral("query");
    QTest::newRow("user types into the list") << QStringLiteral("typing");
    QTest::newRow("further completion notice") << QStringLiteral("notice");
}

void TestHarvestEngine::midWalk()
{
    QFETCH(QString, event);
    constexpr int Distinct = 400;
    m_server->setPage("/search", itemLinksPage(1200, Distinct));
    QSignalSpy notices(m_window->browser, &WebBrowser::DownloadComplete);

    atLine(50, [this, event] {
        if (event == u"query") {
            QTest::mouseClick(m_window->queryButton, Qt::LeftButton);
        } else if (event == u"typing") {
            m_window->memo->setFocus();
            // Typed as one of the titles the walk has yet to reach, in other letters' case.
            QTest::keyClick(m_window->memo, Qt::Key_Return);
            QTest::keyClicks(m_window->memo, itemTitle(Distinct - 1, Distinct).toUpper());
        } else {
            emit m_window->browser->DownloadComplete();
        }
    });
    m_window->search(QStringLiteral("tea"));

    QTRY_VERIFY_WITH_TIMEOUT(m_window->activity() == finishedText() && !m_window->browser->Busy() &&
                                 m_window->memo->lineCount() == Distinct,
                             LoadTimeoutMs);
    // Let any late notice run its harvest to the end.
    QTest::qWait(200);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->total(), totalText(m_window->memo->lineCount()), LoadTimeoutMs);
    const QStringList lines = m_window->memo->lines();
    QVERIFY(hasNoDuplicates(lines));
    QCOMPARE(lines.size(), Distinct);
    QVERIFY(notices.size() >= 2);
    if (event == u"query") {
        // The walk interrupted by the new query must not stop the new load with an old title.
        QCOMPARE(m_server->requests().count(m_server->requests().constFirst()), 2);
    }
}

void TestHarvestEngine::closeMidWalkWaitsForTheWalk()
{
    // Notes how far the list had come when the window actually went.
    struct HideWatcher : QObject
    {
        TitleMemo *memo = nullptr;
        int linesAtHide = -1;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Hide && linesAtHide < 0) {
                linesAtHide = memo->lineCount();
            }
            return false;
        }
    } watcher;
    watcher.memo = m_window->memo;
    m_window->form->installEventFilter(&watcher);

    m_server->setPage("/search", itemLinksPage(1200, 400));
    bool visibleWhenAsked = false;
    atLine(50, [this, &visibleWhenAsked] {
        m_window->form->close();
        visibleWhenAsked = m_window->form->isVisible();
    });
    m_window->search(QStringLiteral("tea"));

    QTRY_VERIFY_WITH_TIMEOUT(!m_window->form->isVisible(), LoadTimeoutMs);
    QVERIFY(visibleWhenAsked);
    // The walk ran to its end before the window went.
    QCOMPARE(watcher.linesAtHide, 400);
    m_window->form->removeEventFilter(&watcher);
}

void TestHarvestEngine::linksRemovedDuringTheWalk()
{
    // The page empties itself shortly after it is parsed, while the first walk still runs.
    m_server->setPage("/search", itemLinksPage(1500, 1500,
                                               "<script>setTimeout(function () {"
                                               " document.body.innerHTML = '<p>gone</p>'; }, 30);</script>"));
    m_window->search(QStringLiteral("tea"));

    QTRY_COMPARE_WITH_TIMEOUT(m_window->activity(), finishedText(), LoadTimeoutMs);
    QTest::qWait(200);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->total(), totalText(m_window->memo->lineCount()), LoadTimeoutMs);
    QVERIFY(hasNoDuplicates(m_window->memo->lines()));
}

QTEST_MAIN(TestHarvestEngine)
#include "tst_harvestengine.moc"
