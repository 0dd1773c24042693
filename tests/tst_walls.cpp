// Login and verification walls through the real engine: the search says so, the page is shown in
// the browser's own window with a notice in the main window, passing the wall there lists the
// titles, and closing the window first leaves the search unfinished. The login page lives on
// another loopback address under the marketplace's login name; a search page sent to another site
// ends the search, and nothing of that site is shown.
#include "itemspage.h"
#include "itemtablemodel.h"
#include "rememberloginbox.h"
#include "rootspage.h"
#include "roottablemodel.h"
#include "testsupport.h"
#include "titlerules.h"
#include "todaypages.h"
#include "wallnotice.h"

#include <QCheckBox>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMimeData>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace {
// Another site, under a name that begins like the marketplace's login host.
const QString FakeLoginName = QStringLiteral("login.taobao.com.evil.example");
const QString FakeLoginAddress = QStringLiteral("127.0.0.3");

// Counts the times a widget is shown.
class ShowCounter final : public QObject
{
public:
    explicit ShowCounter(QWidget *widget) : QObject(widget) { widget->installEventFilter(this); }
    int shows = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            ++shows;
        }
        return false;
    }
};

// A results page that is no script's work: its links come with the body, which arrives in parts.
// The image at its very end is asked for only when the body was read to the end.
QByteArray streamedResults(const QList<ResultCard> &cards)
{
    QByteArray html = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>枸杞子_淘宝搜索</title></head><body>)";
    int id = 700000;
    for (const ResultCard &card : cards) {
        html += "<p><a href=\"https://item.taobao.com/item.htm?id=" + QByteArray::number(++id) + "\">" +
                card.title.toUtf8() + "</a> " + card.shop.toUtf8() + " 宁夏 中卫 3000+人付款</p>\n";
    }
    return html + R"(<img src="/streamed-to-the-end" width="1" height="1"></body></html>)";
}

// A login page whose whole surface, clicked, goes to target.
QByteArray steppingLoginPage(const QByteArray &target)
{
    return R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>淘宝网 - 登录</title>
<style>html, body { margin: 0; height: 100%; } button { position: fixed; inset: 0; width: 100%; }</style></head>
<body><button id="next">下一步</button><script>
document.getElementById('next').addEventListener('click', function () { location.href = ')" +
           target + R"('; });
</script></body></html>)";
}

} // namespace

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
    void leavingATouchedPageAsksNothing_data();
    void leavingATouchedPageAsksNothing();
    void newQueryWhileTheWallIsOpen();
    void pagesWithASliderOnPageTwo();
    void closedSliderOnPageTwoGoesOnFromThere();
    void loginPassedAfterTheOpenLimitThenResultsStreamIn();
    void stepsInTheWallWindow_data();
    void stepsInTheWallWindow();
    void searchSentToAnotherSite_data();
    void searchSentToAnotherSite();
    void rememberLoginAtTheWallFollowsTheKeeper();

private:
    // Page 1 of the sample cards, page 2 of five others behind a slider while *slider holds, and a
    // page 3 that repeats page 2; gives page 2's cards.
    QList<ResultCard> serveSliderOnPageTwo(const std::shared_ptr<bool> &slider);
    // The item table and the roots' sales after the three pages of pagesWithASliderOnPageTwo.
    void checkItemsOfThreePages();
    WallNotice *notice() { return widgetNamed<WallNotice>(window().form, "wallNotice"); }
    // Waits until the wall of kind is reported, the notice is up and the browser's window shows the page.
    bool waitForWall(WallKind kind) { return waitForWall(window(), kind); }
    static bool waitForWall(SearchWindow &run, WallKind kind);
    // The user's click on the button at a fraction of the page's width, in a frame there too, once
    // the page has drawn it.
    bool clickPage(double x) { return clickPage(window(), x); }
    static bool clickPage(SearchWindow &run, double x);
    // The user closes the browser's window, as with its close button.
    void closeWall() { window().browser->process().pipe()->send(QStringLiteral("Browser.close")); }
    bool isHeadless() { return window().browser->process().arguments().contains(QStringLiteral("--headless")); }

    std::unique_ptr<LoopbackServer> m_loginServer;
};

void TestWalls::init()
{
    SearchTestCase::init();
    m_loginServer = std::make_unique<LoopbackServer>(nullptr, QHostAddress(LoginHostAddress), LoginHostName);
}

void TestWalls::cleanup()
{
    SearchTestCase::cleanup();
    m_loginServer.reset();
}

bool TestWalls::waitForWall(SearchWindow &run, WallKind kind)
{
    auto *shownNotice = widgetNamed<WallNotice>(run.form, "wallNotice");
    return waitUntil([&] {
        return run.activity() == wallText(kind) && shownNotice->isVisible() && run.browser->isPageWindowShown();
    });
}

bool TestWalls::clickPage(SearchWindow &run, double x)
{
    const QString click = QStringLiteral(R"((function () {
  var doc = document, x = innerWidth * %1, y = innerHeight / 2, target = doc.elementFromPoint(x, y);
  while (target && target.tagName === 'IFRAME') {
    var box = target.getBoundingClientRect();
    doc = target.contentDocument;
    target = doc && doc.readyState !== 'loading' ? doc.elementFromPoint(x - box.left, y - box.top) : null;
  }
  if (!target || target.tagName !== 'BUTTON') { return false; }
  // After the answer: a click that leaves the page would take the answer with it.
  setTimeout(function () { target.click(); }, 0);
  return true;
})())")
                              .arg(x);
    return waitUntil([&] { return runInPage(*run.browser, click, true).toBool(); });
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
    SearchWindow *run = &window();
    connect(window().session, &SearchSession::finished, window().form, [&, run](SearchSession::Finish, int count) {
        if (count == 0) {
            finishedBesideOtherList.append(run->total());
        }
    });

    window().search(QStringLiteral("枸杞子"));
    QVERIFY(waitForWall(kind));
    // The list is empty since the query; so is its total.
    QCOMPARE(window().total(), QString());
    // Over the top of the list, in the main window.
    const auto onScreen = [](const QWidget *widget) { return QRect(widget->mapToGlobal(QPoint()), widget->size()); };
    QVERIFY(onScreen(notice()).intersects(onScreen(window().memo)));
    QVERIFY(!isHeadless());
    // The window has the size the program gives it, within the screen.
    const QSize wallSize = QSize(1000, 720).boundedTo(QGuiApplication::primaryScreen()->availableSize());
    KORVELA_WAIT_COMPARE(runInPage(*window().browser, QStringLiteral("[outerWidth, outerHeight]")).toList(),
                         (QVariantList{wallSize.width(), wallSize.height()}));
    QVERIFY(window().session->Busy());

    QVERIFY(clickPage(0.25));

    KORVELA_WAIT(window().activity() == finishedText() && window().memo->lines() == titlesOf(sampleCards()));
    QVERIFY(!notice()->isVisible());
    QVERIFY(!window().browser->isPageWindowShown());
    KORVELA_WAIT(isHeadless());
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
    QVERIFY(waitForWall(kind));

    auto *shows = new ShowCounter(notice());

    closeWall();

    KORVELA_WAIT_COMPARE(window().activity(), unfinishedText());
    QVERIFY(!window().session->Busy());
    QVERIFY(!notice()->isVisible());
    QVERIFY(!window().browser->isPageWindowShown());
    // Nothing of the given-up page comes later.
    QTest::qWait(SearchSession::SettleMs + 500);
    QCOMPARE(window().activity(), unfinishedText());
    QVERIFY(window().memo->isEmpty());
    QCOMPARE(window().total(), totalText(0));
    QCOMPARE(shows->shows, 0);
    QVERIFY(!window().browser->isPageWindowShown());
    QVERIFY(isHeadless());

    // A new query starts over, and meets the wall again.
    window().search(QStringLiteral("枸杞子"));
    QVERIFY(waitForWall(kind));
    QCOMPARE(shows->shows, 1);
}

void TestWalls::touchedWallPageOpensNothingNorHoldsTheNextQuery()
{
    serveSearchSite(server(), m_loginServer.get(), WallFixture::Login, sampleCards());
    window().search(QStringLiteral("枸杞子"));
    QVERIFY(waitForWall(WallKind::Login));
    QSignalSpy newWindows(window().session, &SearchSession::windowRefused);
    const QWidgetList before = QApplication::topLevelWidgets();

    QVERIFY(clickPage(0.75));

    KORVELA_WAIT_COMPARE(newWindows.size(), 1);
    QTest::qWait(300);
    QCOMPARE(QApplication::topLevelWidgets(), before);
    QVERIFY(!m_loginServer->requests().contains("/popup"));
    QVERIFY(window().browser->isPageWindowShown());
    QVERIFY(notice()->isVisible());
    QCOMPARE(window().activity(), wallText(WallKind::Login));

    // The user has touched the page, which now asks before it is left: the next query goes through.
    server().clearRequests();
    window().search(QStringLiteral("枸杞子 特级"));
    KORVELA_WAIT(!server().requests().isEmpty());
    QVERIFY(waitForWall(WallKind::Login));
}

void TestWalls::leavingATouchedPageAsksNothing_data()
{
    QTest::addColumn<bool>("wallOpen");
    QTest::newRow("wall window open") << true;
    QTest::newRow("wall window closed") << false;
}

void TestWalls::leavingATouchedPageAsksNothing()
{
    QFETCH(bool, wallOpen);
    // A question put to the user would wait for an answer; it is turned down and counted instead.
    QStringList questions;
    QTimer questionWatch;
    connect(&questionWatch, &QTimer::timeout, this, [&questions] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            questions.append(modal->windowTitle());
            modal->close();
        }
    });
    questionWatch.start(50);

    serveSearchSite(server(), m_loginServer.get(), WallFixture::Login, sampleCards());
    window().search(QStringLiteral("枸杞子"));
    QVERIFY(waitForWall(WallKind::Login));
    QSignalSpy newWindows(window().session, &SearchSession::windowRefused);
    // Touched, the login page asks before it is left.
    QVERIFY(clickPage(0.75));
    KORVELA_WAIT_COMPARE(newWindows.size(), 1);
    if (!wallOpen) {
        closeWall();
        KORVELA_WAIT_COMPARE(window().activity(), unfinishedText());
    }

    // The browser's own question, left unanswered, would hold the window on the page.
    server().clearRequests();
    window().search(QStringLiteral("枸杞子 特级"));
    KORVELA_WAIT(!server().requests().isEmpty());
    QVERIFY(waitForWall(WallKind::Login));
    QVERIFY2(questions.isEmpty(), qPrintable(questions.join(u'\n')));
}

void TestWalls::newQueryWhileTheWallIsOpen()
{
    serveSearchSite(server(), m_loginServer.get(), WallFixture::VerificationPage, sampleCards());
    window().search(QStringLiteral("枸杞子"));
    QVERIFY(waitForWall(WallKind::Verification));

    // The site lets the next search through; the window follows it and goes once its titles come.
    serveSearchSite(server(), nullptr, WallFixture::None, sampleCards());
    window().search(QStringLiteral("枸杞子 特级"));

    KORVELA_WAIT(window().activity() == finishedText() && window().memo->lines() == titlesOf(sampleCards()));
    QVERIFY(!notice()->isVisible());
    QVERIFY(!window().browser->isPageWindowShown());
    KORVELA_WAIT(isHeadless());
}

void TestWalls::loginPassedAfterTheOpenLimitThenResultsStreamIn()
{
    // The limit shortened, so the login can take longer than it within the test's time.
    SearchSession::Limits limits;
    limits.openLimitMs = 5000;
    window().session->setLimits(limits);
    const QList<ResultCard> cards = plainCards(30);
    serveSearchSite(server(), m_loginServer.get(), WallFixture::Login, cards);
    LoopbackServer::Page results{streamedResults(cards)};
    results.parts = 6;
    results.partIntervalMs = 400;
    server().setHandler("/search", [this, results](const LoopbackServer::Request &request) {
        if (!request.header("Cookie").contains("login=ok")) {
            return LoopbackServer::redirect(
                m_loginServer->baseUrl() + "/havanaone/login/login.htm?redirectURL=" +
                QUrl::toPercentEncoding(QString::fromLatin1(server().baseUrl() + request.target)));
        }
        return results;
    });

    window().search(QStringLiteral("枸杞子"));
    QVERIFY(waitForWall(WallKind::Login));
    QTest::qWait(int(limits.openLimitMs) + 500);
    QVERIFY(window().browser->isPageWindowShown());
    QVERIFY(notice()->isVisible());
    QVERIFY(clickPage(0.25));

    KORVELA_WAIT(window().activity() == finishedText());
    QCOMPARE(window().memo->lines(), titlesOf(cards));
    QCOMPARE(window().total(), totalText(int(cards.size())));
    QVERIFY2(server().requests().contains("/streamed-to-the-end"), "the results page was cut before its end");
    QVERIFY(!notice()->isVisible());
    QVERIFY(!window().browser->isPageWindowShown());
}

void TestWalls::stepsInTheWallWindow_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<bool>("hostChanges");
    // The search host answers these, but none becomes the page on screen.
    QTest::newRow("an empty answer") << QByteArray("/nocontent") << false;
    QTest::newRow("a download") << QByteArray("/download") << false;
    // A second step of the login on a host of its own.
    QTest::newRow("an SMS check on another host") << QByteArray("sms") << true;
}

void TestWalls::stepsInTheWallWindow()
{
    QFETCH(QByteArray, target);
    QFETCH(bool, hostChanges);
    LoopbackServer smsServer(nullptr, QHostAddress(QStringLiteral("127.0.0.3")));
    smsServer.setPage("/sms", R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>
<p>短信验证：请输入验证码</p><input id="code"></body></html>)");
    server().setPage("/nocontent", LoopbackServer::Page{"", "text/plain", 204});
    server().setPage("/download", LoopbackServer::Page{"PK", "application/zip", 200, LoopbackServer::Behaviour::Respond,
                                                       "Content-Disposition: attachment; filename=\"a.zip\"\r\n"});
    const QByteArray address =
        target == "sms" ? QByteArray(smsServer.baseUrl() + "/sms") : QByteArray(server().baseUrl() + target);
    server().setPage("/search", LoopbackServer::redirect(m_loginServer->baseUrl() + "/member/login.jhtml"));
    m_loginServer->setPage("/member/login.jhtml", steppingLoginPage(address));

    window().search(QStringLiteral("枸杞子"));
    QVERIFY(waitForWall(WallKind::Login));
    // The host the window shows in its address bar.
    const auto shownHost = [this] { return runInPage(*window().browser, QStringLiteral("location.host")).toString(); };
    QCOMPARE(shownHost(), m_loginServer->host());
    server().clearRequests();
    QVERIFY(clickPage(0.5));

    if (hostChanges) {
        KORVELA_WAIT_COMPARE(shownHost(), smsServer.host());
    } else {
        KORVELA_WAIT(server().requests().contains(target));
    }
    // Long enough for the load to end and the page to be judged again.
    QTest::qWait(SearchSession::SettleMs + 1000);
    QCOMPARE(shownHost(), hostChanges ? smsServer.host() : m_loginServer->host());
    QCOMPARE(window().activity(), wallText(WallKind::Login));
    QVERIFY(window().browser->isPageWindowShown());
    QVERIFY(notice()->isVisible());
    QVERIFY(window().session->Busy());
}

void TestWalls::searchSentToAnotherSite_data()
{
    QTest::addColumn<int>("sentPage");
    // A login form alone would be shown as the marketplace's login; links would be listed as its titles.
    QTest::addColumn<bool>("itemLinks");
    QTest::newRow("the first page, to a login form") << 1 << false;
    QTest::newRow("the first page, to a page with item links") << 1 << true;
    QTest::newRow("page 2 of 3, to a login form") << 2 << false;
}

void TestWalls::searchSentToAnotherSite()
{
    // Someone on the way sends the plain-http search to a login form of his own, under a name that
    // begins like the marketplace's.
    QFETCH(int, sentPage);
    QFETCH(bool, itemLinks);
    LoopbackServer fake(nullptr, QHostAddress(FakeLoginAddress), FakeLoginName);
    const QByteArray links = R"(<a href="//item.taobao.com/item.htm?id=9">假的宝贝 请在本页输入淘宝密码登录</a>)";
    fake.setPage("/member/login.jhtml", loginPage("/steal") + (itemLinks ? links : QByteArray()));
    serveSearchSite(server(), nullptr, WallFixture::None, sampleCards(), 100);
    const QByteArray shell = shellPage(100);
    server().setHandler("/search", [&fake, shell, sentPage](const LoopbackServer::Request &request) {
        const int page = qMax(
            1, QUrlQuery(QUrl(QString::fromLatin1(request.target))).queryItemValue(QStringLiteral("page")).toInt());
        if (page == sentPage) {
            return LoopbackServer::redirect(fake.baseUrl() + "/member/login.jhtml?redirectURL=x");
        }
        return LoopbackServer::Page{shell};
    });
    auto *shows = new ShowCounter(notice());
    QSignalSpy walls(window().session, &SearchSession::wallDetected);

    widgetNamed<QSpinBox>(window().form, "pagesSpinBox")->setValue(3);
    window().search(QStringLiteral("枸杞子"));

    const QString sent = QStringLiteral("查询未完成：搜索页被转到了其他网站（%1）").arg(fake.host());
    KORVELA_WAIT_COMPARE(window().activity(), sent);
    QVERIFY(fake.requests().contains("/member/login.jhtml?redirectURL=x"));
    const QStringList listed = sentPage == 1 ? QStringList() : titlesOf(sampleCards());
    QCOMPARE(window().memo->lines(), listed);
    QCOMPARE(window().total(), totalText(int(listed.size())));
    // Nothing of the other site, then or later: no window, no title, no item, no page left running.
    QTest::qWait(SearchSession::SettleMs + 500);
    QCOMPARE(window().activity(), sent);
    QCOMPARE(window().memo->lines(), listed);
    QCOMPARE(shows->shows, 0);
    QCOMPARE(walls.size(), 0);
    QVERIFY(!window().browser->isPageWindowShown());
    QVERIFY(isHeadless());
    QVERIFY(!window().session->Busy());
    const ItemTableModel &items = widgetNamed<ItemsPage>(window().form, "itemsPage")->model();
    for (int row = 0; row < items.rowCount(); ++row) {
        QCOMPARE(items.index(row, ItemTableModel::PageColumn).data().toInt(), 1);
        QVERIFY(!items.index(row, ItemTableModel::AddressColumn).data().toString().contains(QStringLiteral("id=9")));
    }
    QVERIFY(sentPage > 1 || items.rowCount() == 0);
    const QByteArray nextPage = "page=" + QByteArray::number(sentPage + 1);
    for (const QByteArray &request : server().requests()) {
        QVERIFY2(!request.contains(nextPage), request.constData());
    }
}

void TestWalls::rememberLoginAtTheWallFollowsTheKeeper()
{
    // A program of its own whose kept login goes to a folder of the test's.
    QTemporaryDir data;
    QVERIFY(data.isValid());
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const bool hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    const auto restore = qScopeGuard([&] {
        if (hadDataHome) {
            qputenv("XDG_DATA_HOME", dataHome);
        } else {
            qunsetenv("XDG_DATA_HOME");
        }
    });
    auto run = std::make_unique<SearchWindow>(server().host());
    serveSearchSite(server(), m_loginServer.get(), WallFixture::Login, sampleCards());
    auto *atTheWall = widgetNamed<RememberLoginBox>(run->form, "wallRememberLoginBox");
    auto *onTheAboutPage = widgetNamed<RememberLoginBox>(run->form, "rememberLoginBox");

    run->search(QStringLiteral("枸杞子"));
    QVERIFY(waitForWall(*run, WallKind::Login));
    QVERIFY(atTheWall->isVisible());
    QVERIFY(!atTheWall->isChecked());

    // Ticked beside the notice: the keeper keeps, and the other place says so.
    atTheWall->findChild<QCheckBox *>()->click();
    QVERIFY(onTheAboutPage->isChecked());
    // Unticked on the About page: the notice's box follows.
    onTheAboutPage->findChild<QCheckBox *>()->click();
    QVERIFY(!atTheWall->isChecked());
    atTheWall->findChild<QCheckBox *>()->click();
    QVERIFY(atTheWall->isChecked() && onTheAboutPage->isChecked());

    // Passed, the choice stands.
    QVERIFY(clickPage(*run, 0.25));
    KORVELA_WAIT_COMPARE(run->activity(), finishedText());
    QVERIFY(onTheAboutPage->isChecked() && atTheWall->isChecked());
    run.reset();
}

QList<ResultCard> TestWalls::serveSliderOnPageTwo(const std::shared_ptr<bool> &slider)
{
    const QList<ResultCard> more = plainCards(5);
    const QByteArray shell = shellPage(100);
    const auto pageOf = [](const LoopbackServer::Request &request) {
        return QUrlQuery(QUrl(QString::fromLatin1(request.target))).queryItemValue(QStringLiteral("page")).toInt();
    };
    server().setHandler("/search", [this, shell, pageOf, slider](const LoopbackServer::Request &request) {
        if (pageOf(request) == 2 && *slider && !request.header("Cookie").contains("x5sec=passed")) {
            return LoopbackServer::redirect(
                "/search/_____tmd_____/punish?x5secdata=x5a1b2c3&action=captcha&redirect=" +
                QUrl::toPercentEncoding(QString::fromLatin1(server().baseUrl() + request.target)));
        }
        return LoopbackServer::Page{shell};
    });
    const QByteArray first = cardsJson(sampleCards());
    const QByteArray later = cardsJson(more, 700000);
    server().setHandler("/api/results", [first, later, pageOf](const LoopbackServer::Request &request) {
        return LoopbackServer::Page{pageOf(request) >= 2 ? later : first, "application/json"};
    });
    server().setPage("/search/_____tmd_____/punish", punishPage());
    server().setPage("/drawn", LoopbackServer::Page{"", "image/gif", 204});
    return more;
}

void TestWalls::closedSliderOnPageTwoGoesOnFromThere()
{
    auto slider = std::make_shared<bool>(true);
    const QList<ResultCard> more = serveSliderOnPageTwo(slider);
    widgetNamed<QSpinBox>(window().form, "pagesSpinBox")->setValue(5);
    window().search(QStringLiteral("枸杞子"));
    QVERIFY(waitForWall(WallKind::Verification));
    closeWall();

    // Page 1's titles are the search's: it says where it stopped, and offers to go on from there.
    KORVELA_WAIT_COMPARE(window().activity(), finishedText() + QStringLiteral("（第2页的验证窗口已关闭）"));
    QCOMPARE(window().memo->lines(), titlesOf(sampleCards()));
    auto *resume = widgetNamed<QPushButton>(window().form, "resumePushButton");
    auto *stop = widgetNamed<QPushButton>(window().form, "stopPushButton");
    QVERIFY(resume->isVisible());
    QVERIFY(!stop->isVisible());
    QCOMPARE(resume->text(), QStringLiteral("从第2页继续"));

    // The slider passed elsewhere meanwhile: page 2 opens, and the pages after it follow.
    *slider = false;
    QTest::mouseClick(resume, Qt::LeftButton);
    QVERIFY(!resume->isVisible());
    QVERIFY(stop->isVisible() && stop->isEnabled());
    KORVELA_WAIT_COMPARE(window().activity(), finishedText() + QStringLiteral("（共2页，第3页没有新宝贝）"));
    QCOMPARE(window().memo->lines(), titlesOf(sampleCards()) + titlesOf(more));
    checkItemsOfThreePages();
    QVERIFY(!resume->isVisible());
}

void TestWalls::pagesWithASliderOnPageTwo()
{
    // Page 1 lists the sample cards; page 2 has others, behind a slider; page 3 repeats page 2, so
    // the market has no more pages, though five were asked for.
    const QList<ResultCard> more = serveSliderOnPageTwo(std::make_shared<bool>(true));
    QStringList activities;
    connect(window().session, &SearchSession::loadBegan, window().form,
            [&] { activities.append(window().activity()); });
    connect(window().form->findChild<SearchPaging *>(), &SearchPaging::pageStarted, window().form,
            [&] { activities.append(window().activity()); });

    widgetNamed<QSpinBox>(window().form, "pagesSpinBox")->setValue(5);
    window().search(QStringLiteral("枸杞子"));
    QVERIFY(waitForWall(WallKind::Verification));
    // The wall stands before page 2: page 1's titles stay listed, with their total.
    QCOMPARE(window().memo->lines(), titlesOf(sampleCards()));
    QCOMPARE(window().total(), totalText(int(titlesOf(sampleCards()).size())));
    QVERIFY(clickPage(0.25));

    // Page 3 repeats page 2: two pages gave titles, and the third says the market has no more.
    const QString done = finishedText() + QStringLiteral("（共2页，第3页没有新宝贝）");
    KORVELA_WAIT_COMPARE(window().activity(), done);
    QCOMPARE(window().memo->lines(), titlesOf(sampleCards()) + titlesOf(more));
    QCOMPARE(window().total(), totalText(int(titlesOf(sampleCards()).size() + more.size())));
    for (int page = 1; page <= 3; ++page) {
        QVERIFY2(activities.contains(processingText() + QStringLiteral("（第%1/5页）").arg(page)),
                 qPrintable(activities.join(u',')));
    }
    QTest::qWait(int(SearchPaging::PagePauseMs) + 500);
    for (const QByteArray &request : server().requests()) {
        QVERIFY2(!request.contains("page=4"), request.constData());
    }
    QVERIFY(!notice()->isVisible());
    QVERIFY(!window().browser->isPageWindowShown());
    checkItemsOfThreePages();
}

void TestWalls::checkItemsOfThreePages()
{
    // Page 1's five item cards (one title sold by two shops, one card without sales), then page 2's
    // five; page 3 repeats page 2 and adds none.
    auto *items = widgetNamed<ItemsPage>(window().form, "itemsPage");
    KORVELA_WAIT_COMPARE(items->model().rowCount(), 10);
    auto *view = widgetNamed<QTableView>(items, "itemsTableView");
    const QAbstractItemModel *shown = view->model();
    const auto row = [view](int r) { return rowText(view, r); };
    QCOMPARE(row(0), QStringLiteral("1|1|宁夏特级枸杞子 中宁头茬免洗 500g 正品|39.90|10000|宁夏 中卫|中宁枸杞旗舰店||"
                                    "%1/item.htm?id=600001")
                         .arg(QStringLiteral("http://item.taobao.com")));
    QCOMPARE(row(1).section(u'|', 0, 6),
             QStringLiteral("1|2|宁夏枸杞子特级 大颗粒免洗红枸杞茶 250g*2袋|129.00|15000|宁夏 中卫|百草堂"));
    QCOMPARE(row(2).section(u'|', 0, 6),
             QStringLiteral("1|3|宁夏特级枸杞子 中宁头茬免洗 500g 正品|35.00|800|宁夏 中卫|杞乡人家"));
    QCOMPARE(row(3).section(u'|', 0, 6),
             QStringLiteral("1|4|青海柴达木黑枸杞 特级野生 大果 100g 罐装|88.00||宁夏 中卫|香港直邮店"));
    QCOMPARE(row(5).section(u'|', 0, 6),
             QStringLiteral("2|1|宁夏中宁枸杞子 第000号 特级 头茬 500g|39.90|3000|宁夏 中卫|枸杞店0"));
    QCOMPARE(shown->index(0, ItemTableModel::SalesColumn).data(Qt::ToolTipRole).toString(),
             QStringLiteral("1万+人付款"));
    // "1万+" is at least 10000, so the sum is a lower bound too; one title is sold by two shops.
    const QStringList summary = widgetNamed<QLabel>(items, "itemsSummaryLabel")->text().split(u'\n');
    QCOMPARE(summary.value(0),
             QStringLiteral("共10件宝贝，9件有销量，销量合计43800+（9条标题：同一标题有几家店铺在卖）"));
    QVERIFY2(summary.value(1).startsWith(QStringLiteral("价格：最低")), qPrintable(summary.value(1)));

    // Sorted by 销量 as numbers, not as texts ("800" above "15000").
    view->sortByColumn(ItemTableModel::SalesColumn, Qt::DescendingOrder);
    QCOMPARE(shown->index(0, ItemTableModel::SalesColumn).data().toString(), QStringLiteral("15000"));
    QCOMPARE(shown->index(9, ItemTableModel::SalesColumn).data().toString(), QString());

    // "复制全部": the header and every row, as text and as an HTML table with its charset and links.
    QApplication::clipboard()->clear();
    QTest::mouseClick(widgetNamed<QPushButton>(items, "itemsCopyAllPushButton"), Qt::LeftButton);
    const QMimeData *data = QApplication::clipboard()->mimeData();
    const QStringList lines = data->text().split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 11);
    QCOMPARE(lines.at(0), QStringLiteral("页\t位\t标题\t价格\t销量\t销量原文\t地区\t店铺\t宝贝ID\t链接\t广告"));
    QCOMPARE(lines.at(1).split(u'\t').value(4), QStringLiteral("15000"));
    QVERIFY(data->html().contains(QStringLiteral("<meta charset=\"utf-8\">")));
    QVERIFY(data->html().contains(QStringLiteral("<td><a href=\"http://item.taobao.com/item.htm?id=600001\">")));
    // Ctrl+C: the selected rows alone, under the header.
    view->setFocus();
    view->selectRow(0);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), lines.at(0) + u'\n' + lines.at(1) + u'\n');

    // The roots count the sales of the titles they stand in, each item once: 枸杞 is in every title.
    auto *roots = widgetNamed<RootsPage>(window().form, "rootsPage");
    KORVELA_WAIT(roots->table().titleCount == window().memo->lineCount() &&
                 widgetNamed<QLabel>(roots, "rootsSummaryLabel")->text().contains(QStringLiteral("销量合计43800+")));
    auto *rootsView = widgetNamed<QTableView>(roots, "rootsTableView");
    QHash<QString, QString> rootSales;
    for (int r = 0; r < rootsView->model()->rowCount(); ++r) {
        rootSales.insert(rootsView->model()->index(r, RootTableModel::WordColumn).data().toString(),
                         rootsView->model()->index(r, RootTableModel::SalesColumn).data().toString());
    }
    QVERIFY2(rootSales.value(QStringLiteral("枸杞")) == QStringLiteral("43800+"),
             qPrintable(QStringList(rootSales.keys()).join(u' ')));
    // 黑枸杞's one card has no sales line; 中宁 stands in the title two shops sell ("1万+" + 800,
    // a lower bound), in page 1's last card (3000) and in page 2's five (15000).
    QCOMPARE(rootSales.value(QStringLiteral("黑枸杞")), QStringLiteral("0"));
    QCOMPARE(rootSales.value(QStringLiteral("中宁")), QStringLiteral("28800+"));

    // A line the seller deletes takes its items out; writing it back (in other letter case) brings them back.
    window().memo->setFocus();
    QTest::keyClick(window().memoInput(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(window().memoInput(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(window().memoInput(), Qt::Key_Delete);
    KORVELA_WAIT_COMPARE(items->model().rowCount(), 8);
    // Chinese comes through the input method.
    const auto type = [this](const QString &line) {
        QInputMethodEvent typed;
        typed.setCommitString(line);
        QApplication::sendEvent(window().memoInput(), &typed);
        QTest::keyClick(window().memoInput(), Qt::Key_Return);
    };
    type(QStringLiteral("宁夏特级枸杞子 中宁头茬免洗 500G 正品"));
    KORVELA_WAIT_COMPARE(items->model().rowCount(), 10);
    // A typed line is not an item.
    type(QStringLiteral("自己写的一行标题 不是任何宝贝的标题"));
    QTest::qWait(ItemsPage::UpdateMs * 2);
    QCOMPARE(items->model().rowCount(), 10);
}

KORVELA_TEST_MAIN_WITH_HOST_RULES(TestWalls, hostRule(LoginHostName, LoginHostAddress) + ", " +
                                                 hostRule(FakeLoginName, FakeLoginAddress))
#include "tst_walls.moc"
