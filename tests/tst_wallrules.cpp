// Which page a search that found no title ended on: a login page, a verification page, or none;
// and which pages are the search's own site at all.
#include "wallrules.h"

#include <QTest>
#include <QUrl>

// Table-driven checks of three pure functions on addresses: wallKindOf names the wall a page
// stands for, isElsewhere and isSearchSite say whether a page belongs to the search's site, and
// pageOriginOf gives the host and encryption of a page. Qt Test pairs each test slot with the slot
// of the same name plus _data and runs it once per row, so the rows hold the cases and the test
// bodies only fetch and compare. No state is shared between the rows. Many rows come in near pairs
// that differ in one part of the address, which shows the part that decides.
class TestWallRules : public QObject
{
    Q_OBJECT

private slots:
    void wallKind_data();
    void wallKind();
    void elsewhere_data();
    void elsewhere();
    void pageOrigin_data();
    void pageOrigin();
};

void TestWallRules::wallKind_data()
{
    // QFETCH finds a column by name and type, so a column renamed or retyped here must change in
    // wallKind() too.
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("frameSeen");
    QTest::addColumn<WallKind>("kind");

    QTest::newRow("results page") << QStringLiteral("https://s.taobao.com/search?q=x") << false << WallKind::None;
    // Host names ignore letter case; QUrl already lowers the host when it parses the address.
    QTest::newRow("same host, other letter case")
        << QStringLiteral("https://S.Taobao.com/search?q=x") << false << WallKind::None;
    QTest::newRow("login page on another host")
        << QStringLiteral(
               "https://login.taobao.com/havanaone/login/login.htm?bizName=taobao&redirectURL=https%3A%2F%2Fs."
               "taobao.com%2Fsearch")
        << false << WallKind::Login;
    QTest::newRow("older login page") << QStringLiteral("https://login.taobao.com/member/login.jhtml?redirectURL=x")
                                      << false << WallKind::Login;
    // Here the host is the search's own, so the path alone must give Login.
    QTest::newRow("login path on the search host")
        << QStringLiteral("https://s.taobao.com/login?x=1") << false << WallKind::Login;
    // Another host is no wall by itself: a campaign page, a real page without results.
    QTest::newRow("other host, no login in path")
        << QStringLiteral("https://www.taobao.com/") << false << WallKind::None;
    // The reverse of the row above the last: nothing in this path says login, so the host name
    // alone must decide.
    QTest::newRow("login host, any path")
        << QStringLiteral("https://login.tmall.com/member/verify") << false << WallKind::Login;
    // A login form elsewhere is anyone's: whoever on the way sent the search there.
    QTest::newRow("login host of another site")
        << QStringLiteral("https://login.example.com/member/verify") << false << WallKind::None;
    QTest::newRow("fake login under a look-alike name")
        << QStringLiteral("http://login.taobao.com.evil.example/member/login.jhtml?redirectURL=x") << false
        << WallKind::None;
    QTest::newRow("a network's own login page")
        << QStringLiteral("http://portal.example.net/login?from=s.taobao.com") << false << WallKind::None;
    // Everything before the @ is a user name: the host here is evil.example, whatever stands in
    // front.
    QTest::newRow("marketplace's name as the user part")
        << QStringLiteral("http://login.taobao.com@evil.example/member/login.jhtml") << false << WallKind::None;
    QTest::newRow("login only in the host's middle")
        << QStringLiteral("https://mylogin.example.com/") << false << WallKind::None;
    QTest::newRow("login only in the query")
        << QStringLiteral("https://s.taobao.com/search?q=login") << false << WallKind::None;
    QTest::newRow("verification page")
        << QStringLiteral("https://s.taobao.com/search/_____tmd_____/punish?x5secdata=abc&action=captcha") << false
        << WallKind::Verification;
    // One of the two path marks is enough; the row before has both.
    QTest::newRow("punish only") << QStringLiteral("https://s.taobao.com/punish?x=1") << false
                                 << WallKind::Verification;
    QTest::newRow("verification page on the marketplace's own server of pages")
        << QStringLiteral("https://g.alicdn.com/_____tmd_____/punish?x5secdata=abc") << false << WallKind::Verification;
    // Nearly the address of the row before, with another host: the path counts only on a host of
    // the marketplace.
    QTest::newRow("verification page of another site")
        << QStringLiteral("http://evil.example/_____tmd_____/punish?x5secdata=abc") << false << WallKind::None;
    // The path and query match the next row and the frame is seen in both, so only the host
    // separates None from Verification.
    QTest::newRow("verification frame on a page of another site")
        << QStringLiteral("http://evil.example/search?q=x") << true << WallKind::None;
    QTest::newRow("verification frame on the results page")
        << QStringLiteral("https://s.taobao.com/search?q=x") << true << WallKind::Verification;
    QTest::newRow("blank page") << QStringLiteral("about:blank") << false << WallKind::None;
}

void TestWallRules::wallKind()
{
    QFETCH(QString, page);
    QFETCH(bool, frameSeen);
    QFETCH(WallKind, kind);
    // The search is plain http while most pages in the rows are https, so a change of scheme must
    // not make a page foreign.
    const QUrl search(QStringLiteral("http://s.taobao.com/search?initiative_id=staobaoz_&q=x"));
    QCOMPARE(wallKindOf(QUrl(page), search, frameSeen), kind);
}

void TestWallRules::elsewhere_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("elsewhere");

    const QString market = QStringLiteral("http://s.taobao.com/search?q=x");
    QTest::newRow("the search page") << market << market << false;
    QTest::newRow("the marketplace's other hosts")
        << QStringLiteral("https://login.taobao.com/member/login.jhtml") << market << false;
    // Neither the host nor its top-level domain matches the search's, yet it must count as the
    // same site.
    QTest::newRow("a marketplace of the group")
        << QStringLiteral("https://detail.tmall.hk/hk/item.htm?id=1") << market << false;
    QTest::newRow("verification pages' host") << QStringLiteral("https://g.alicdn.com/punish") << market << false;
    QTest::newRow("another site") << QStringLiteral("http://evil.example/") << market << true;
    QTest::newRow("the marketplace's name at the front")
        << QStringLiteral("http://taobao.com.evil.example/") << market << true;
    QTest::newRow("the marketplace's name as the user part")
        << QStringLiteral("http://taobao.com@evil.example/") << market << true;
    // The second letter is the Cyrillic а, so this is another name than the Latin one it looks
    // like.
    QTest::newRow("look-alike letters") << QStringLiteral(u"http://tаobao.com/") << market << true;
    QTest::newRow("an address of its own") << QStringLiteral("http://127.0.0.2:8080/") << market << true;
    // A search sent somewhere else (the tests' loopback server) has that host for its own.
    const QString loopback = QStringLiteral("http://127.0.0.1:8/search?q=x");
    // Port 9 against the search's port 8: the host alone is compared, not the port.
    QTest::newRow("the search's own host") << QStringLiteral("http://127.0.0.1:9/plain") << loopback << false;
    QTest::newRow("beside the search's own host") << QStringLiteral("http://127.0.0.2:8/plain") << loopback << true;
    // No web page: no site at all.
    QTest::newRow("blank") << QStringLiteral("about:blank") << market << false;
    QTest::newRow("the engine's error page") << QStringLiteral("chrome-error://chromewebdata/") << market << false;
}

void TestWallRules::elsewhere()
{
    QFETCH(QString, page);
    QFETCH(QString, search);
    QFETCH(bool, elsewhere);
    QCOMPARE(isElsewhere(QUrl(page), QUrl(search)), elsewhere);
    // The two functions are opposites for http and https pages only. A blank or error page is not
    // elsewhere, and nothing is asserted here about isSearchSite for it.
    if (QUrl(page).scheme().startsWith(u"http")) {
        QCOMPARE(isSearchSite(QUrl(page), QUrl(search)), !elsewhere);
    }
}

void TestWallRules::pageOrigin_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("encrypted");

    QTest::newRow("https login") << QStringLiteral("https://login.taobao.com/member/login.jhtml?x=1")
                                 << QStringLiteral("login.taobao.com") << true;
    QTest::newRow("http page") << QStringLiteral("http://s.taobao.com/search") << QStringLiteral("s.taobao.com")
                               << false;
    // Unlike the site check, the origin keeps a port the address names.
    QTest::newRow("port shown") << QStringLiteral("http://127.0.0.2:8080/login") << QStringLiteral("127.0.0.2:8080")
                                << false;
    QTest::newRow("user and path left out")
        << QStringLiteral("https://taobao.com@evil.example/login.taobao.com") << QStringLiteral("evil.example") << true;
    // A look-alike name in other letters shows as what it is.
    QTest::newRow("look-alike letters") << QStringLiteral(u"https://t\u0430obao.com/")
                                        << QStringLiteral("xn--tobao-4ve.com") << true;
    // QString equality treats null and empty alike, so either passes as the host.
    QTest::newRow("blank") << QStringLiteral("about:blank") << QString() << false;
}

void TestWallRules::pageOrigin()
{
    QFETCH(QString, page);
    QFETCH(QString, host);
    QFETCH(bool, encrypted);
    const PageOrigin origin = pageOriginOf(QUrl(page));
    QCOMPARE(origin.host, host);
    QCOMPARE(origin.encrypted, encrypted);
}

// Only QUrl values are worked on, so a QCoreApplication without a display is enough.
QTEST_GUILESS_MAIN(TestWallRules)
#include "tst_wallrules.moc"
