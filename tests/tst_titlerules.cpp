// Which link leads to an item, the title a link's text gives, and the status texts.
#include "titlerules.h"

#include <QTest>

// Checks the free functions of titlerules.h as plain string rules, with no page or window
// involved. Each slot ending in _data fills a table, and Qt Test runs the slot of the same name
// once per row, where QFETCH takes the cells by column name. So a column and the QFETCH that reads
// it must keep the same name and type. The fixed wall texts need no table and are compared
// directly.
class TestTitleRules : public QObject
{
    Q_OBJECT

private slots:
    void itemLink_data();
    void itemLink();
    void titleOfLinkText_data();
    void titleOfLinkText();
    void totalText_data();
    void totalText();
    void wallTexts();
};

void TestTitleRules::itemLink_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<bool>("isItem");

    QTest::newRow("item page") << QStringLiteral("https://item.taobao.com/item.htm?id=1") << true;
    QTest::newRow("tmall item") << QStringLiteral("https://detail.tmall.com/item.htm?id=1&skuId=2") << true;
    QTest::newRow("tmall hk item") << QStringLiteral("https://detail.tmall.hk/hk/item.htm?id=3") << true;
    // The marker counts even inside another address's query, and the host plays no part in the
    // answer.
    QTest::newRow("marker anywhere") << QStringLiteral("https://x.example/a?next=/item.htm?id=2") << true;
    QTest::newRow("capital marker") << QStringLiteral("https://item.taobao.com/ITEM.HTM?id=1") << false;
    // The question mark belongs to the marker: the same path without a query is refused.
    QTest::newRow("no question mark") << QStringLiteral("https://item.taobao.com/item.htm") << false;
    QTest::newRow("ad redirector") << QStringLiteral("https://click.simba.taobao.com/cc_im?p=1&s=2") << false;
    QTest::newRow("other page") << QStringLiteral("https://s.taobao.com/search?q=x") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestTitleRules::itemLink()
{
    QFETCH(QString, href);
    QFETCH(bool, isItem);
    QCOMPARE(isItemLink(href), isItem);
}

void TestTitleRules::titleOfLinkText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");

    const QString card = QStringLiteral("宁夏特级枸杞子 中宁头茬免洗 500g 正品");
    // This row and the next pin the limit: 15 UTF-16 code units give no title, 16 do.
    QTest::newRow("15 units") << QString(15, u'a') << QString();
    QTest::newRow("16 units") << QString(16, u'a') << QString(16, u'a');
    QTest::newRow("16 Chinese") << QString(16, u'枸') << QString(16, u'枸');
    // One character outside the BMP is two code units.
    QTest::newRow("8 surrogate pairs") << QString::fromUcs4(U"😀😀😀😀😀😀😀😀") << QString::fromUcs4(U"😀😀😀😀😀😀😀😀");
    QTest::newRow("empty") << QString() << QString();
    // Leading, doubled and trailing blanks, the tab and the no-break space all survive: nothing is
    // trimmed or collapsed.
    QTest::newRow("one line, taken as it stands")
        << QStringLiteral("  Goji  berries\t 500\u00a0g ") << QStringLiteral("  Goji  berries\t 500\u00a0g ");
    // The card line has 22 units and every line after it is under 16, so it alone can be the
    // title.
    QTest::newRow("card: title, price, sales, place, service, shop")
        << card + QStringLiteral("\n回头客1万+\n¥39.90\n3000+人付款\n宁夏 中卫\n包邮 7天无理由\n中宁枸杞旗舰店")
        << card;
    QTest::newRow("short badge line before the title") << QStringLiteral("天猫\n") + card << card;
    // A carriage return left at the end of the line would make the title differ from the card.
    QTest::newRow("CR LF") << QStringLiteral("天猫\r\n") + card + QStringLiteral("\r\n¥39.90") << card;
    QTest::newRow("lone CR") << QStringLiteral("天猫\r") + card << card;
    // The second line has exactly 16 units and would qualify too, so this row also shows that the
    // first long enough line wins.
    QTest::newRow("line separator") << card + QStringLiteral("\u2028第二行的文字也足够长足够长足够长") << card;
    QTest::newRow("paragraph separator") << QStringLiteral("天猫国际\u2029") + card << card;
    QTest::newRow("next line") << QStringLiteral("天猫\u0085") + card << card;
    QTest::newRow("vertical tab") << QStringLiteral("天猫\u000b") + card << card;
    QTest::newRow("form feed") << QStringLiteral("天猫\u000c") + card << card;
    // The longest line here, the one with the sales, has 8 units.
    QTest::newRow("only short lines") << QStringLiteral("天猫\n¥39.90\n3000+人付款\n中宁枸杞旗舰店") << QString();
    // Split, the parts are short: the length is that of a line, not of the whole text.
    QTest::newRow("long only with its break") << QStringLiteral("Goji berries\n500 g") << QString();
    QTest::newRow("title last") << QStringLiteral("¥39.90\n") + card << card;
}

void TestTitleRules::titleOfLinkText()
{
    QFETCH(QString, text);
    QFETCH(QString, title);
    // The :: is needed: inside the class the bare name finds the slot, which takes no arguments.
    QCOMPARE(::titleOfLinkText(text), title);
}

void TestTitleRules::totalText_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");

    QTest::newRow("none") << 0 << QStringLiteral("共[0条]");
    QTest::newRow("37") << 37 << QStringLiteral("共[37条]");
    QTest::newRow("no group separator") << 12345 << QStringLiteral("共[12345条]");
}

void TestTitleRules::totalText()
{
    QFETCH(int, count);
    QFETCH(QString, text);
    QCOMPARE(::totalText(count), text);
}

void TestTitleRules::wallTexts()
{
    QCOMPARE(wallText(WallKind::Login), QStringLiteral("需要登录淘宝，请在弹出的窗口中登录..."));
    QCOMPARE(wallText(WallKind::Verification), QStringLiteral("需要完成验证，请在弹出的窗口中操作..."));
    QCOMPARE(unfinishedText(), QStringLiteral("查询未完成：需要登录或验证"));
}

// These functions need no widgets, so a QCoreApplication is enough; a test that creates a widget
// would need QTEST_MAIN.
QTEST_GUILESS_MAIN(TestTitleRules)
#include "tst_titlerules.moc"
