// Login and verification walls through the real engine: the search says so, the page is shown in
// its own window, passing the wall there lists the titles, and closing it first leaves the search
// unfinished. The login page lives on another loopback address, standing for another host.
#include "testsupport.h"
#include "titlerules.h"
#include "todaypages.h"
#include "wallwindow.h"

#include <QSignalSpy>
#include <QWebEngineView>

class TestWalls : public SearchTestCase
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void wallShownAndPassed_data();
    void wallShownAndPassed();
    void closingTheWallFirst_data();
    void closingTheWallFirst();
    void touchedWallPageOpensNothingNorHoldsTheNextQuery();
    void newQueryWhileTheWallIsOpen();

private:
    // Waits until the wall of kind is reported and its window shows the page.
    WallWindow *waitForWall(WallKind kind);
    // Clicks the page in the wall window at a fraction of its width.
    void clickPage(WallWindow *wall, double x);

    std::unique_ptr<LoopbackServer> m_loginServer;
};

void TestWalls::init()
{
    SearchTestCase::init();
    m_loginServer = std::make_unique<LoopbackServer>(nullptr, QHostAddress(QStringLiteral("127.0.0.2")));
}

void TestWalls::cleanup()
{
    SearchTestCase::cleanup();
    m_loginServer.reset();
}

WallWindow *TestWalls::waitForWall(WallKind kind)
{
    [&] { KORVELA_WAIT_COMPARE(window().activity(), wallText(kind)); }();
    auto *wall = window().form->findChild<WallWindow *>();
    if (!wall || !QTest::qWaitForWindowExposed(wall)) {
        return nullptr;
    }
    return wall;
}

void TestWalls::clickPage(WallWindow *wall, double x)
{
    auto *view = wall->findChild<QWebEngineView *>();
    QVERIFY(view);
    // The page learns its new size from the renderer a little later; a click before would miss.
    const auto pageWidth = std::make_shared<int>(-1);
    const auto pageKnowsItsWidth = [&] {
        view->page()->runJavaScript(QStringLiteral("window.innerWidth"),
                                    [pageWidth](const QVariant &width) { *pageWidth = width.toInt(); });
        return *pageWidth == view->width();
    };
    KORVELA_WAIT(pageKnowsItsWidth());
    QWidget *target = view->focusProxy() ? view->focusProxy() : view;
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(int(target->width() * x), target->height() / 2));
}

void TestWalls::wallShownAndPassed_data()
{
    QTest::addColumn<WallFixture>("fixture");
    QTest::addColumn<WallKind>("kind");
    QTest::newRow("login page on another host") << WallFixture::Login << WallKind::Login;
    QTest::newRow("verification page") << WallFixture::VerificationPage << WallKind::Verification;
    QTest::newRow("verification frame on the results page") << WallFixture::VerificationFrame << WallKind::Verification;
}

void TestWalls::wallShownAndPassed()
{
    QFETCH(WallFixture, fixture);
    QFETCH(WallKind, kind);
    serveSearchSite(server(), m_loginServer.get(), fixture, sampleCards(), 200);
    QStringList finishedBesideOtherList;
    connect(window().session, &SearchSession::Finished, window().form, [&](SearchSession::Finish, int count) {
        if (count == 0) {
            finishedBesideOtherList.append(window().total());
        }
    });

    window().search(QStringLiteral("枸杞子"));
    WallWindow *wall = waitForWall(kind);
    QVERIFY(wall);
    QCOMPARE(window().total(), totalText(0));
    QCOMPARE(wall->windowTitle(), QStringLiteral("登录或验证 - Korvela"));
    QCOMPARE(wall->size(), QSize(1000, 720));
    QVERIFY(wall->minimumSize() != wall->maximumSize());
    QVERIFY((wall->frameGeometry().center() - window().form->frameGeometry().center()).manhattanLength() <= 4);
    QVERIFY(window().browser->isViewLent());
    QVERIFY(window().session->Busy());

    clickPage(wall, 0.25);

    KORVELA_WAIT(window().activity() == finishedText() && window().memo->lines() == titlesOf(sampleCards()));
    QVERIFY(!wall->isVisible());
    QVERIFY(!window().browser->isViewLent());
    QVERIFY2(finishedBesideOtherList.isEmpty(), "a wall passed for a search without results");
}

void TestWalls::closingTheWallFirst_data()
{
    wallShownAndPassed_data();
}

void TestWalls::closingTheWallFirst()
{
    QFETCH(WallFixture, fixture);
    QFETCH(WallKind, kind);
    serveSearchSite(server(), m_loginServer.get(), fixture, sampleCards(), 200);
    window().search(QStringLiteral("枸杞子"));
    WallWindow *wall = waitForWall(kind);
    QVERIFY(wall);

    QVERIFY(wall->close());

    KORVELA_WAIT_COMPARE(window().activity(), unfinishedText());
    QVERIFY(!window().browser->isViewLent());
    QVERIFY(!window().session->Busy());
    // Nothing of the given-up page comes later.
    QTest::qWait(SearchSession::SettleMs + 500);
    QCOMPARE(window().activity(), unfinishedText());
    QVERIFY(window().memo->isEmpty());
    QCOMPARE(window().total(), totalText(0));

    // A new query starts over, and meets the wall again.
    window().search(QStringLiteral("枸杞子"));
    QVERIFY(waitForWall(kind));
    QVERIFY(wall->isVisible());
}

void TestWalls::touchedWallPageOpensNothingNorHoldsTheNextQuery()
{
    serveSearchSite(server(), m_loginServer.get(), WallFixture::Login, sampleCards());
    window().search(QStringLiteral("枸杞子"));
    WallWindow *wall = waitForWall(WallKind::Login);
    QVERIFY(wall);
    QSignalSpy newWindows(window().session, &SearchSession::NewWindow2);
    const QWidgetList before = QApplication::topLevelWidgets();

    clickPage(wall, 0.75);

    KORVELA_WAIT_COMPARE(newWindows.size(), 1);
    QTest::qWait(300);
    QCOMPARE(QApplication::topLevelWidgets(), before);
    QVERIFY(!m_loginServer->requests().contains("/popup"));
    QVERIFY(wall->isVisible());
    QCOMPARE(window().activity(), wallText(WallKind::Login));

    // The user has touched the page, which now asks before it is left: the next query goes through.
    server().clearRequests();
    window().search(QStringLiteral("枸杞子 特级"));
    KORVELA_WAIT(!server().requests().isEmpty());
    QVERIFY(waitForWall(WallKind::Login));
}

void TestWalls::newQueryWhileTheWallIsOpen()
{
    serveSearchSite(server(), m_loginServer.get(), WallFixture::VerificationPage, sampleCards());
    window().search(QStringLiteral("枸杞子"));
    WallWindow *wall = waitForWall(WallKind::Verification);
    QVERIFY(wall);

    // The site lets the next search through; the window follows it and goes once its titles come.
    serveSearchSite(server(), nullptr, WallFixture::None, sampleCards());
    window().search(QStringLiteral("枸杞子 特级"));

    KORVELA_WAIT(window().activity() == finishedText() && window().memo->lines() == titlesOf(sampleCards()));
    QVERIFY(!wall->isVisible());
    QVERIFY(!window().browser->isViewLent());
}

KORVELA_TEST_MAIN(TestWalls)
#include "tst_walls.moc"
