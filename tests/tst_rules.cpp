// The pure rules: the two addresses, which link text is a title, the list line, the texts.
#include "failurereport.h"
#include "outboundlinks.h"
#include "searchaddress.h"
#include "titlerules.h"

#include <QTest>

// Checks free functions that turn plain values into text or a yes/no answer, without window,
// engine or network. Qt Test runs the slot ending in _data first to fill a table, then calls the
// slot of the same base name once per row. Each body fetches its row and makes one exact
// comparison, so a new case normally needs just a new row.
class TestRules : public QObject
{
    Q_OBJECT

private slots:
    void searchAddress_data();
    void searchAddress();
    void updateAddress_data();
    void updateAddress();
    void itemLink_data();
    void itemLink();
    void titleLength_data();
    void titleLength();
    void listLine_data();
    void listLine();
    void totalText_data();
    void totalText();
    void failureReportText_data();
    void failureReportText();
};

void TestRules::searchAddress_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("query");

    // Escapes stand for UTF-8 bytes: 枸 is U+67B8, which encodes as E6 9E B8, so three characters
    // give nine escapes.
    QTest::newRow("default keyword") << QStringLiteral("枸杞子") << QStringLiteral("%E6%9E%B8%E6%9D%9E%E5%AD%90");
    // An empty keyword still yields a full address, with q= followed directly by &stats_click.
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("plain ascii") << QStringLiteral("tea") << QStringLiteral("tea");
    // Would cut the address or add parameters if passed as typed.
    QTest::newRow("reserved characters") << QStringLiteral("C&A #1+2%") << QStringLiteral("C%26A%20%231%2B2%25");
    // With & and = escaped, the typed stats_click stays inside the keyword and cannot compete with
    // the real parameter at the end.
    QTest::newRow("query lookalike") << QStringLiteral("x&stats_click=1?y=2")
                                     << QStringLiteral("x%26stats_click%3D1%3Fy%3D2");
    // Four blanks in, four %20 out: nothing is trimmed, merged or written as a plus sign.
    QTest::newRow("blanks kept") << QStringLiteral(" a  b ") << QStringLiteral("%20a%20%20b%20");
}

void TestRules::searchAddress()
{
    // QFETCH finds a column by the variable's name and type, so renaming or retyping one means
    // changing addColumn as well.
    QFETCH(QString, keyword);
    QFETCH(QString, query);
    // The table holds just the encoded keyword; the fixed text around it is spelled out here, with
    // the colon of the last parameter already escaped as %3A.
    QCOMPARE(buildSearchAddress(SearchHost, keyword),
             QStringLiteral("http://s.taobao.com/search?initiative_id=staobaoz_&js=1&style=list&q=") + query +
                 QStringLiteral("&stats_click=search_radio_all%3A1"));
}

void TestRules::updateAddress_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("address");

    QTest::newRow("shipped version") << QStringLiteral("1.0.20140401")
                                     << QStringLiteral("http://www.korvela.example/?qq=MOVRAKSEL1.0.20140401");
    // Taken as it stands: no separator, nothing encoded.
    QTest::newRow("other version") << QStringLiteral("2.1&x")
                                   << QStringLiteral("http://www.korvela.example/?qq=MOVRAKSEL2.1&x");
}

void TestRules::updateAddress()
{
    QFETCH(QString, version);
    QFETCH(QString, address);
    QCOMPARE(buildUpdateAddress(UpdateHost, QStringLiteral("MOVRAKSEL"), version), address);
}

void TestRules::itemLink_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<bool>("isItem");

    QTest::newRow("item page") << QStringLiteral("https://item.taobao.com/item.htm?id=1") << true;
    // The match is tied to neither host nor path: here the marker sits in the query of another
    // site's address.
    QTest::newRow("marker anywhere") << QStringLiteral("https://x.example/a?next=/item.htm?id=2") << true;
    QTest::newRow("capital marker") << QStringLiteral("https://item.taobao.com/ITEM.HTM?id=1") << false;
    // The question mark belongs to the marker, so the bare page name is not enough.
    QTest::newRow("no question mark") << QStringLiteral("https://item.taobao.com/item.htm") << false;
    QTest::newRow("other page") << QStringLiteral("https://s.taobao.com/search?q=x") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestRules::itemLink()
{
    QFETCH(QString, href);
    QFETCH(bool, isItem);
    QCOMPARE(isItemLink(href), isItem);
}

void TestRules::titleLength_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isTitle");

    // 15 and 16 pin the limit from both sides: 16 is the shortest length that counts as a title.
    QTest::newRow("15 units") << QString(15, u'a') << false;
    QTest::newRow("16 units") << QString(16, u'a') << true;
    // Length is counted in UTF-16 units, not bytes; these 16 characters would be 48 bytes in
    // UTF-8.
    QTest::newRow("16 Chinese") << QString(16, u'枸') << true;
    // One character outside the BMP is two code units.
    QTest::newRow("8 surrogate pairs") << QString::fromUcs4(U"😀😀😀😀😀😀😀😀") << true;
    QTest::newRow("empty") << QString() << false;
}

void TestRules::titleLength()
{
    QFETCH(QString, text);
    QFETCH(bool, isTitle);
    QCOMPARE(isTitleText(text), isTitle);
}

void TestRules::listLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line");

    // Outer blanks, double blanks and tabs survive; just line breaks are rewritten.
    QTest::newRow("unchanged") << QStringLiteral("  Goji  berries\t ") << QStringLiteral("  Goji  berries\t ");
    QTest::newRow("one break") << QStringLiteral("Goji\nberries") << QStringLiteral("Goji berries");
    QTest::newRow("CR LF") << QStringLiteral("Goji\r\nberries") << QStringLiteral("Goji berries");
    // The four break characters in the middle become one blank, and the final break becomes a
    // trailing blank instead of being dropped.
    QTest::newRow("run of breaks") << QStringLiteral("Goji\n\r\n\nberries\n") << QStringLiteral("Goji berries ");
    // QString::simplified() would fail this row, since it treats the no-break space as white
    // space.
    QTest::newRow("nbsp kept") << QStringLiteral("Goji\u00a0berries") << QStringLiteral("Goji\u00a0berries");
}

void TestRules::listLine()
{
    QFETCH(QString, text);
    QFETCH(QString, line);
    QCOMPARE(toListLine(text), line);
}

void TestRules::totalText_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");

    QTest::newRow("none") << 0 << QStringLiteral("共[0条]");
    QTest::newRow("37") << 37 << QStringLiteral("共[37条]");
    // Locale-aware formatting could give 12,345 here, so the number has to be written without it.
    QTest::newRow("no group separator") << 12345 << QStringLiteral("共[12345条]");
}

void TestRules::totalText()
{
    QFETCH(int, count);
    QFETCH(QString, text);
    // The :: is needed because the slot of the same name hides the free function inside the class.
    QCOMPARE(::totalText(count), text);
}

void TestRules::failureReportText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");

    QTest::newRow("letter gets a stop") << QStringLiteral("no document") << QStringLiteral("no document.");
    QTest::newRow("stop kept") << QStringLiteral("failed.") << QStringLiteral("failed.");
    QTest::newRow("before stop") << QStringLiteral("failed!") << QStringLiteral("failed!");
    // A Chinese character counts as a letter too, so the text gets an ASCII stop.
    QTest::newRow("Chinese") << QStringLiteral("失败") << QStringLiteral("失败.");
    // Empty input stays empty: there is no last character to judge, and no lone stop appears.
    QTest::newRow("empty") << QString() << QString();
}

void TestRules::failureReportText()
{
    QFETCH(QString, message);
    QFETCH(QString, text);
    QCOMPARE(::failureReportText(message), text);
}

// This main creates a QCoreApplication, so the tests run without a display; code needing widgets
// could not be tested here.
QTEST_GUILESS_MAIN(TestRules)
#include "tst_rules.moc"
