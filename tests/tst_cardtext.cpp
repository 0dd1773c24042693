// What a result card's text says of its item, read by the lines' own shapes.
#include "cardtext.h"
#include "titlerules.h"

#include <QTest>

// Checks how a result card's text is split into price, sales, region and shop, how a sales line
// becomes a number, how an id is taken from an address, and how a list of links becomes numbered
// items. The first three are table tests: a slot ending in _data adds the rows, then Qt Test runs
// the slot of the same name once per row, and that slot fetches its columns by name. The last test
// feeds in a whole list of links at once. The slots change no shared state, so they can run in any
// order.
class TestCardText : public QObject
{
    Q_OBJECT

private slots:
    void figures_data();
    void figures();
    void salesOfLine_data();
    void salesOfLine();
    void itemIdOf_data();
    void itemIdOf();
    void itemsOfLinks();
};

using Price = std::optional<double>;
using Sales = std::optional<qint64>;

namespace {
// Holds a province name and a number with a unit, so a reader that took region or price from the
// title would show up as a wrong figure in the rows below.
const QString Title = QStringLiteral("宁夏特级枸杞子 中宁头茬免洗 500g 正品");

// No line feed follows the last line, so a card of one line is exactly that line, the same text a
// plain title link has.
QString card(const QStringList &lines)
{
    return lines.join(u'\n');
}
} // namespace

void TestCardText::figures_data()
{
    QTest::addColumn<QString>("text");
    // An empty Price or Sales means the card does not give the figure, which is not the same as 0.
    // Each << in a row fills the next column, and its type must match the column's, hence the
    // Price(...) and Sales(...) around the numbers.
    QTest::addColumn<Price>("price");
    QTest::addColumn<Sales>("sales");
    QTest::addColumn<QString>("salesText");
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("shop");

    // Province and city stand on two lines and are joined by a space. The tag lines between them
    // and the shop, 包邮 and 7天无理由, must end up in neither figure.
    QTest::newRow("today's card: sign and number on lines of their own")
        << card({Title, QStringLiteral("回头客1万+"), QStringLiteral("¥"), QStringLiteral("129.00"),
                 QStringLiteral("5000+人付款"), QStringLiteral("宁夏"), QStringLiteral("中卫"), QStringLiteral("包邮"),
                 QStringLiteral("7天无理由"), QStringLiteral("中宁枸杞旗舰店")})
        << Price(129.0) << Sales(5000) << QStringLiteral("5000+人付款") << QStringLiteral("宁夏 中卫")
        << QStringLiteral("中宁枸杞旗舰店");
    QTest::newRow("badge above, sign on the number's line, place on one line")
        << card({QStringLiteral("天猫"), Title, QStringLiteral("¥39.90"), QStringLiteral("800+人收货"),
                 QStringLiteral("浙江 杭州"), QStringLiteral("百草专营店")})
        << Price(39.9) << Sales(800) << QStringLiteral("800+人收货") << QStringLiteral("浙江 杭州")
        << QStringLiteral("百草专营店");
    // The full-width ￥ counts as the sign too, and "39" followed by ".90" makes 39.90. After 上海
    // comes a tag and not a city, so the region is the one word.
    QTest::newRow("cents in an element of their own")
        << card({Title, QStringLiteral("￥"), QStringLiteral("39"), QStringLiteral(".90"),
                 QStringLiteral("16199人付款"), QStringLiteral("上海"), QStringLiteral("包邮"),
                 QStringLiteral("手作工坊")})
        << Price(39.9) << Sales(16199) << QStringLiteral("16199人付款") << QStringLiteral("上海")
        << QStringLiteral("手作工坊");
    // The clock's digits come before the sign and must not be taken for the price. 1万+ is 1 ×
    // 10000.
    QTest::newRow("countdown on the second line")
        << card({Title, QStringLiteral("距结束 02:13:45"), QStringLiteral("¥"), QStringLiteral("59.00"),
                 QStringLiteral("1万+人付款"), QStringLiteral("广东"), QStringLiteral("广州"),
                 QStringLiteral("杞乡人家")})
        << Price(59.0) << Sales(10000) << QStringLiteral("1万+人付款") << QStringLiteral("广东 广州")
        << QStringLiteral("杞乡人家");
    // The thousands comma is dropped, so 2,399.00 is 2399, and 1.5 × 10000 gives 15000. The sales
    // text comes back without the spaces around it.
    QTest::newRow("万 with a fraction, and spaces around the lines")
        << card({Title, QStringLiteral(" ¥ "), QStringLiteral("2,399.00 "), QStringLiteral("  1.5万+人付款"),
                 QStringLiteral("黑龙江"), QStringLiteral("哈尔滨"), QStringLiteral("北国特产馆")})
        << Price(2399.0) << Sales(15000) << QStringLiteral("1.5万+人付款") << QStringLiteral("黑龙江 哈尔滨")
        << QStringLiteral("北国特产馆");
    QTest::newRow("万 without a plus") << card({Title, QStringLiteral("¥"), QStringLiteral("9.9"),
                                                QStringLiteral("2万人付款")})
                                       << Price(9.9) << Sales(20000) << QStringLiteral("2万人付款") << QString()
                                       << QString();
    // Without a currency sign the price stays empty; the 300 of the sales line is not used in its
    // place.
    QTest::newRow("missing price") << card({Title, QStringLiteral("300+人付款"), QStringLiteral("宁夏 银川"),
                                            QStringLiteral("枸杞小铺")})
                                   << Price() << Sales(300) << QStringLiteral("300+人付款")
                                   << QStringLiteral("宁夏 银川") << QStringLiteral("枸杞小铺");
    QTest::newRow("missing sales line") << card({Title, QStringLiteral("¥"), QStringLiteral("88.00"),
                                                 QStringLiteral("新疆"), QStringLiteral("包邮"),
                                                 QStringLiteral("西域果园")})
                                        << Price(88.0) << Sales() << QString() << QStringLiteral("新疆")
                                        << QStringLiteral("西域果园");
    // A count with 万+ is not enough: the line lacks an ending such as 人付款, so sales stay empty.
    QTest::newRow("a tag line with 万+ is no sales line")
        << card({Title, QStringLiteral("回头客1万+"), QStringLiteral("¥"), QStringLiteral("10")}) << Price(10.0)
        << Sales() << QString() << QString() << QString();
    QTest::newRow("old-style title link") << Title << Price() << Sales() << QString() << QString() << QString();
    QTest::newRow("a shop numbered") << card({Title, QStringLiteral("¥"), QStringLiteral("5"),
                                              QStringLiteral("枸杞店2")})
                                     << Price(5.0) << Sales() << QString() << QString() << QStringLiteral("枸杞店2");
    QTest::newRow("a last line of tags is no shop")
        << card({Title, QStringLiteral("¥"), QStringLiteral("5"), QStringLiteral("7天无理由")}) << Price(5.0) << Sales()
        << QString() << QString() << QString();
    // 宁夏 only opens the shop's name here, so the region stays empty and the whole line is the
    // shop.
    QTest::newRow("the shop's line may begin with a province")
        << card({Title, QStringLiteral("5000+人付款"), QStringLiteral("宁夏枸杞旗舰店")}) << Price() << Sales(5000)
        << QStringLiteral("5000+人付款") << QString() << QStringLiteral("宁夏枸杞旗舰店");
    // The one line is the title itself. Its sign, count and place are skipped with it, and no
    // other line is left to read.
    QTest::newRow("the title's own words are not read")
        << card({QStringLiteral("宁夏 中卫 枸杞 ¥ 5000+人付款 头茬免洗店")}) << Price() << Sales() << QString()
        << QString() << QString();
}

void TestCardText::figures()
{
    QFETCH(QString, text);
    QFETCH(Price, price);
    QFETCH(Sales, sales);
    QFETCH(QString, salesText);
    QFETCH(QString, region);
    QFETCH(QString, shop);
    // The title is worked out from the same text first and passed along, so these rows also depend
    // on titleOfLinkText picking the right line, as where 天猫 stands above the title.
    const CardFigures figures = cardFigures(text, titleOfLinkText(text));
    QCOMPARE(figures.price, price);
    QCOMPARE(figures.sales, sales);
    QCOMPARE(figures.salesText, salesText);
    QCOMPARE(figures.region, region);
    QCOMPARE(figures.shop, shop);
}

void TestCardText::salesOfLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<Sales>("sales");
    QTest::newRow("lower bound") << QStringLiteral("5000+人付款") << Sales(5000);
    QTest::newRow("received") << QStringLiteral("800+人收货") << Sales(800);
    QTest::newRow("万+") << QStringLiteral("1万+人付款") << Sales(10000);
    QTest::newRow("1.5万+") << QStringLiteral("1.5万+人付款") << Sales(15000);
    QTest::newRow("exact") << QStringLiteral("16199人付款") << Sales(16199);
    QTest::newRow("words before the count") << QStringLiteral("月销 300+人付款") << Sales(300);
    // With no digits there is nothing to count, so the result is empty rather than 0; the bare 万
    // below is likewise not read as 10000.
    QTest::newRow("no count") << QStringLiteral("人付款") << Sales();
    QTest::newRow("other ending") << QStringLiteral("5000+人想要") << Sales();
    QTest::newRow("a bare 万") << QStringLiteral("万+人付款") << Sales();
}

void TestCardText::salesOfLine()
{
    QFETCH(QString, line);
    QFETCH(Sales, sales);
    // The :: is needed: inside the class the plain name finds the test slot, which takes no
    // argument.
    QCOMPARE(::salesOfLine(line), sales);
}

void TestCardText::itemIdOf_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<QString>("id");
    QTest::newRow("first parameter") << QStringLiteral("https://item.taobao.com/item.htm?id=600001") << "600001";
    QTest::newRow("later parameter") << QStringLiteral("https://detail.tmall.com/item.htm?spm=a&id=12&skuId=19")
                                     << "12";
    // "skuid=5" contains "id=5", so a plain search for "id=" would give 5. The fragment after # is
    // no part of the id either.
    QTest::newRow("a name ending in id is another") << QStringLiteral("https://x/item.htm?skuid=5&id=7#r") << "7";
    QTest::newRow("none") << QStringLiteral("https://x/item.htm?spm=1") << QString();
}

void TestCardText::itemIdOf()
{
    QFETCH(QString, href);
    QFETCH(QString, id);
    QCOMPARE(::itemIdOf(href), id);
}

void TestCardText::itemsOfLinks()
{
    const QString shared = QStringLiteral("宁夏特级枸杞子 中宁头茬免洗 500g 正品");
    const QVector<LinkRecord> links{
        {QStringLiteral("https://item.taobao.com/item.htm?id=1"),
         card({shared, QStringLiteral("¥"), QStringLiteral("39.90"), QStringLiteral("1万+人付款"),
               QStringLiteral("杞乡人家")})},
        // Its picture links to it again, without text; and its title once more.
        {QStringLiteral("https://item.taobao.com/item.htm?id=1"), QString()},
        {QStringLiteral("https://item.taobao.com/item.htm?id=1&ali_trackid=x"), shared},
        {QStringLiteral("https://click.simba.taobao.com/cc_im?p=9"), QStringLiteral("推广 枸杞原浆 宁夏鲜枸杞汁 30ml")},
        // The same title sold by another shop is another item.
        {QStringLiteral("https://item.taobao.com/item.htm?id=2"),
         card({shared, QStringLiteral("¥"), QStringLiteral("35.00"), QStringLiteral("中宁枸杞旗舰店")})},
    };
    // Five links make two items: three share id 1, and the 推广 link, whose address has no id, gives
    // none. Places count the items kept, so id 2 has place 2 although its link is the fifth.
    const Items items = ::itemsOfLinks(links);
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0).id, QStringLiteral("1"));
    QCOMPARE(items.at(0).place, 1);
    // The figures of the full card stay, although later links with the same id bring no text or
    // just the title.
    QCOMPARE(items.at(0).sales, Sales(10000));
    QCOMPARE(items.at(0).shop, QStringLiteral("杞乡人家"));
    QCOMPARE(items.at(1).id, QStringLiteral("2"));
    QCOMPARE(items.at(1).place, 2);
    QCOMPARE(items.at(1).title, shared);
    QCOMPARE(items.at(1).price, Price(35.0));
    QCOMPARE(items.at(1).sales, Sales());
    QCOMPARE(items.at(1).address, QStringLiteral("https://item.taobao.com/item.htm?id=2"));
}

// Runs on a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestCardText)
#include "tst_cardtext.moc"
