// The two addresses the program builds, the search and the update request, and which item
// addresses may go to the default browser.
#include "outboundaddress.h"
#include "searchaddress.h"

#include <QTest>

// Each check is a pair: the slot ending in _data fills a table, and Qt Test then runs the slot of
// the same name once for every row. QFETCH reads a column by the name and type it was added with,
// so the two slots must agree on both. The pairs call free functions and share no state.
class TestAddresses : public QObject
{
    Q_OBJECT

private slots:
    void searchAddress_data();
    void searchAddress();
    void updateAddress_data();
    void updateAddress();
    void webAddress_data();
    void webAddress();
};

void TestAddresses::searchAddress_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("query");

    // The keyword is encoded as UTF-8, three bytes to a character here: 枸 becomes %E6%9E%B8, so
    // three characters give nine escapes.
    QTest::newRow("default keyword") << QStringLiteral("枸杞子") << QStringLiteral("%E6%9E%B8%E6%9D%9E%E5%AD%90");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("plain ascii") << QStringLiteral("tea") << QStringLiteral("tea");
    // Would cut the address or add parameters if passed as typed.
    QTest::newRow("reserved characters") << QStringLiteral("C&A #1+2%") << QStringLiteral("C%26A%20%231%2B2%25");
    // The keyword imitates a parameter the address itself ends with; once &, = and ? are escaped
    // it stays inside q.
    QTest::newRow("query lookalike") << QStringLiteral("x&stats_click=1?y=2")
                                     << QStringLiteral("x%26stats_click%3D1%3Fy%3D2");
    // Blanks are neither trimmed nor collapsed, and become %20, not a plus sign.
    QTest::newRow("blanks kept") << QStringLiteral(" a  b ") << QStringLiteral("%20a%20%20b%20");
}

void TestAddresses::searchAddress()
{
    QFETCH(QString, keyword);
    QFETCH(QString, query);
    // The whole address is compared, which fixes the order of the parameters too; an empty keyword
    // leaves "q=" in place.
    QCOMPARE(buildSearchAddress(SearchHost, keyword),
             QStringLiteral("http://s.taobao.com/search?initiative_id=staobaoz_&js=1&style=list&q=") + query +
                 QStringLiteral("&stats_click=search_radio_all%3A1"));
}

void TestAddresses::updateAddress_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("address");

    QTest::newRow("shipped version") << QStringLiteral("1.0.20140401")
                                     << QStringLiteral("http://www.korvela.example/?qq=MOVRAKSEL1.0.20140401");
    // Taken as it stands: no separator, nothing encoded.
    QTest::newRow("other version") << QStringLiteral("2.1&x")
                                   << QStringLiteral("http://www.korvela.example/?qq=MOVRAKSEL2.1&x");
}

void TestAddresses::updateAddress()
{
    QFETCH(QString, version);
    QFETCH(QString, address);
    QCOMPARE(buildUpdateAddress(UpdateHost, QStringLiteral("MOVRAKSEL"), version), address);
}

void TestAddresses::webAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("web");
    QTest::newRow("item page") << QStringLiteral("https://item.taobao.com/item.htm?id=712345678901") << true;
    QTest::newRow("plain http") << QStringLiteral("http://detail.tmall.com/item.htm?id=1") << true;
    // Schemes are matched without regard to letter case.
    QTest::newRow("upper-case scheme") << QStringLiteral("HTTPS://item.taobao.com/item.htm?id=1") << true;
    QTest::newRow("script") << QStringLiteral("javascript:alert(1)") << false;
    QTest::newRow("local file") << QStringLiteral("file:///etc/passwd") << false;
    QTest::newRow("a desktop's own scheme") << QStringLiteral("smb://host/share") << false;
    // Three slashes leave the host empty, so an http scheme alone is not enough.
    QTest::newRow("no host") << QStringLiteral("http:///item.htm") << false;
    QTest::newRow("relative") << QStringLiteral("//item.taobao.com/item.htm?id=1") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestAddresses::webAddress()
{
    QFETCH(QString, address);
    QFETCH(bool, web);
    QCOMPARE(isWebAddress(address), web);
}

QTEST_GUILESS_MAIN(TestAddresses)
#include "tst_addresses.moc"
