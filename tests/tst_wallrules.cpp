// Which page a search that found no title ended on: a login page, a verification page, or none.
#include "wallrules.h"

#include <QTest>
#include <QUrl>

// Checks two decisions made from a page's address: whether it is a login or verification wall, and
// which host and encryption state are reported for it. The rows put the telling words in the host,
// the path or the query, or set the separate frame flag, to show which of them decides. The _data
// slots fill the tables, and the slots named without the suffix parse the address with QUrl before
// calling the rule.
class TestWallRules : public QObject
{
    Q_OBJECT

private slots:
    void wallKind_data();
    void wallKind();
    void pageOrigin_data();
    void pageOrigin();
};

void TestWallRules::wallKind_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("frameSeen");
    QTest::addColumn<WallKind>("kind");

    QTest::newRow("results page") << QStringLiteral("https://s.taobao.com/search?q=x") << false << WallKind::None;
    QTest::newRow("same host, other letter case")
        << QStringLiteral("https://S.Taobao.com/search?q=x") << false << WallKind::None;
    // The search address inside redirectURL is only query text; it does not make this the results
    // page.
    QTest::newRow("login page on another host")
        << QStringLiteral(
               "https://login.taobao.com/havanaone/login/login.htm?bizName=taobao&redirectURL=https%3A%2F%2Fs."
               "taobao.com%2Fsearch")
        << false << WallKind::Login;
    QTest::newRow("older login page") << QStringLiteral("https://login.taobao.com/member/login.jhtml?redirectURL=x")
                                      << false << WallKind::Login;
    // The host is the search's own, so the path alone makes this a login page.
    QTest::newRow("login path on the search host")
        << QStringLiteral("https://s.taobao.com/login?x=1") << false << WallKind::Login;
    // Another host is no wall by itself: a campaign page, a real page without results.
    QTest::newRow("other host, no login in path")
        << QStringLiteral("https://www.taobao.com/") << false << WallKind::None;
    // The path has no login in it, so the host's leading label decides, and verify does not make
    // it a verification page.
    QTest::newRow("login host, any path")
        << QStringLiteral("https://login.example.com/member/verify") << false << WallKind::Login;
    QTest::newRow("login only in the host's middle")
        << QStringLiteral("https://mylogin.example.com/") << false << WallKind::None;
    QTest::newRow("login only in the query")
        << QStringLiteral("https://s.taobao.com/search?q=login") << false << WallKind::None;
    QTest::newRow("verification page")
        << QStringLiteral("https://s.taobao.com/search/_____tmd_____/punish?x5secdata=abc&action=captcha") << false
        << WallKind::Verification;
    QTest::newRow("punish only") << QStringLiteral("https://s.taobao.com/punish?x=1") << false
                                 << WallKind::Verification;
    // The address is that of the first row; only the frame flag turns None into Verification.
    QTest::newRow("verification frame on the results page")
        << QStringLiteral("https://s.taobao.com/search?q=x") << true << WallKind::Verification;
    QTest::newRow("blank page") << QStringLiteral("about:blank") << false << WallKind::None;
}

void TestWallRules::wallKind()
{
    QFETCH(QString, page);
    QFETCH(bool, frameSeen);
    QFETCH(WallKind, kind);
    // The search address is http while the results page in the table is https: a change of scheme
    // on the same host is no wall.
    const QUrl search(QStringLiteral("http://s.taobao.com/search?initiative_id=staobaoz_&q=x"));
    QCOMPARE(wallKindOf(QUrl(page), search, frameSeen), kind);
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
    // Port 8080 stays with the host, as host:port, while the path is dropped.
    QTest::newRow("port shown") << QStringLiteral("http://127.0.0.2:8080/login") << QStringLiteral("127.0.0.2:8080")
                                << false;
    // What stands before the @ is user information, so the host is evil.example alone, whatever
    // names stand around it.
    QTest::newRow("user and path left out")
        << QStringLiteral("https://taobao.com@evil.example/login.taobao.com") << QStringLiteral("evil.example") << true;
    // A look-alike name in other letters shows as what it is.
    QTest::newRow("look-alike letters") << QStringLiteral(u"https://t\u0430obao.com/")
                                        << QStringLiteral("xn--tobao-4ve.com") << true;
    // This address has no host, so the host comes back empty and the page counts as not encrypted.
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

QTEST_GUILESS_MAIN(TestWallRules)
#include "tst_wallrules.moc"
