// What a result card's text says of its item, read by the lines' own shapes.
#include "cardlinks.h"
#include "cardtext.h"
#include "titlerules.h"

#include <QTest>

// Feeds made-up card texts and links to the free functions that read them, from single lines up to
// whole link lists. The figures and prices tables check what is read from one card, the next ones
// check the readers of a sales line, an item id, an ad's id and a shop's address, and the two link
// tests check how these combine into numbered items. Tables and checks are paired by slot name,
// and a missing figure is an empty optional or string, which keeps it apart from a zero.
class TestCardText : public QObject
{
    Q_OBJECT

private slots:
    void figures_data();
    void figures();
    void prices_data();
    void prices();
    void salesOfLine_data();
    void salesOfLine();
    void itemIdOf_data();
    void itemIdOf();
    void itemsOfLinks();
    void adItemIdOf_data();
    void adItemIdOf();
    void isShopAddress_data();
    void isShopAddress();
    void adsAndShopLinks_data();
    void adsAndShopLinks();
};

using Links = QVector<LinkRecord>;
// Makes a whole link list usable as a table column: addColumn and QFETCH need a type known to Qt's
// meta-type system.
Q_DECLARE_METATYPE(Links)

using Price = std::optional<double>;
using Sales = std::optional<qint64>;

namespace {
// The title itself names a province and holds a number, so rows built on it also show that neither
// is taken for the card's region or price.
const QString Title = QStringLiteral("宁夏特级枸杞子 中宁头茬免洗 500g 正品");

// One entry is one line of the link's text, the way elements of a card end up on lines of their
// own.
QString card(const QStringList &lines)
{
    return lines.join(u'\n');
}
} // namespace

// Every row states all five figures, so a line read for one of them is also shown not to leak into
// another.
void TestCardText::figures_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Price>("price");
    QTest::addColumn<Sales>("sales");
    QTest::addColumn<QString>("salesText");
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("shop");

    // "5000+" counts as its lower bound, 5000. 宁夏 and 中卫 stand on two lines and are joined by a
    // blank, while the tags after them are passed over on the way to the shop.
    QTest::newRow("today's card: sign and number on lines of their own")
        << card({Title, QStringLiteral("回头客1万+"), QStringLiteral("¥"), QStringLiteral("129.00"),
                 QStringLiteral("5000+人付款"), QStringLiteral("宁夏"), QStringLiteral("中卫"), QStringLiteral("包邮"),
                 QStringLiteral("7天无理由"), QStringLiteral("中宁枸杞旗舰店")})
        << Price(129.0) << Sales(5000) << QStringLiteral("5000+人付款") << QStringLiteral("宁夏 中卫")
        << QStringLiteral("中宁枸杞旗舰店");
    // The title is the second line here, so it cannot simply be taken from the top of the text.
    QTest::newRow("badge above, sign on the number's line, place on one line")
        << card({QStringLiteral("天猫"), Title, QStringLiteral("¥39.90"), QStringLiteral("800+人收货"),
                 QStringLiteral("浙江 杭州"), QStringLiteral("百草专营店")})
        << Price(39.9) << Sales(800) << QStringLiteral("800+人收货") << QStringLiteral("浙江 杭州")
        << QStringLiteral("百草专营店");
    // "39" and ".90" have to be joined before they are read, or the cents are lost. 上海 has no city
    // after it, and 包邮 must not be taken for one.
    QTest::newRow("cents in an element of their own")
        << card({Title, QStringLiteral("￥"), QStringLiteral("39"), QStringLiteral(".90"),
                 QStringLiteral("16199人付款"), QStringLiteral("上海"), QStringLiteral("包邮"),
                 QStringLiteral("手作工坊")})
        << Price(39.9) << Sales(16199) << QStringLiteral("16199人付款") << QStringLiteral("上海")
        << QStringLiteral("手作工坊");
    // The countdown's digits stand above the price and must not be read as one.
    QTest::newRow("countdown on the second line")
        << card({Title, QStringLiteral("距结束 02:13:45"), QStringLiteral("¥"), QStringLiteral("59.00"),
                 QStringLiteral("1万+人付款"), QStringLiteral("广东"), QStringLiteral("广州"),
                 QStringLiteral("杞乡人家")})
        << Price(59.0) << Sales(10000) << QStringLiteral("1万+人付款") << QStringLiteral("广东 广州")
        << QStringLiteral("杞乡人家");
    // 1.5 times 10,000 gives 15000, and the comma in 2,399.00 only groups digits. The sales text
    // comes back without the blanks around its line.
    QTest::newRow("万 with a fraction, and spaces around the lines")
        << card({Title, QStringLiteral(" ¥ "), QStringLiteral("2,399.00 "), QStringLiteral("  1.5万+人付款"),
                 QStringLiteral("黑龙江"), QStringLiteral("哈尔滨"), QStringLiteral("北国特产馆")})
        << Price(2399.0) << Sales(15000) << QStringLiteral("1.5万+人付款") << QStringLiteral("黑龙江 哈尔滨")
        << QStringLiteral("北国特产馆");
    QTest::newRow("万 without a plus") << card({Title, QStringLiteral("¥"), QStringLiteral("9.9"),
                                                QStringLiteral("2万人付款")})
                                       << Price(9.9) << Sales(20000) << QStringLiteral("2万人付款") << QString()
                                       << QString();
    // Without a ¥ sign there is no price; the 300 of the sales line does not stand in for it.
    QTest::newRow("missing price") << card({Title, QStringLiteral("300+人付款"), QStringLiteral("宁夏 银川"),
                                            QStringLiteral("枸杞小铺")})
                                   << Price() << Sales(300) << QStringLiteral("300+人付款")
                                   << QStringLiteral("宁夏 银川") << QStringLiteral("枸杞小铺");
    QTest::newRow("missing sales line") << card({Title, QStringLiteral("¥"), QStringLiteral("88.00"),
                                                 QStringLiteral("新疆"), QStringLiteral("包邮"),
                                                 QStringLiteral("西域果园")})
                                        << Price(88.0) << Sales() << QString() << QStringLiteral("新疆")
                                        << QStringLiteral("西域果园");
    // 回头客1万+ has a count but none of the wordings that mark sales, so the number alone is not
    // enough.
    QTest::newRow("a tag line with 万+ is no sales line")
        << card({Title, QStringLiteral("回头客1万+"), QStringLiteral("¥"), QStringLiteral("10")}) << Price(10.0)
        << Sales() << QString() << QString() << QString();
    QTest::newRow("old-style title link") << Title << Price() << Sales() << QString() << QString() << QString();
    // A digit in the last line does not make it a tag or a number; it is still the shop's name.
    QTest::newRow("a shop numbered") << card({Title, QStringLiteral("¥"), QStringLiteral("5"),
                                              QStringLiteral("枸杞店2")})
                                     << Price(5.0) << Sales() << QString() << QString() << QStringLiteral("枸杞店2");
    // Being the last line is not enough to be the shop: a known kind of tag there leaves the shop
    // empty.
    QTest::newRow("a last line of tags is no shop")
        << card({Title, QStringLiteral("¥"), QStringLiteral("5"), QStringLiteral("7天无理由")}) << Price(5.0) << Sales()
        << QString() << QString() << QString();
    // A place has to fill its line. 宁夏枸杞旗舰店 only begins with one, so the region stays empty and
    // the line is left for the shop.
    QTest::newRow("the shop's line may begin with a province")
        << card({Title, QStringLiteral("5000+人付款"), QStringLiteral("宁夏枸杞旗舰店")}) << Price() << Sales(5000)
        << QStringLiteral("5000+人付款") << QString() << QStringLiteral("宁夏枸杞旗舰店");
    // One line gives two figures: 59 after the sign, and the sales text cut down to its own part,
    // without the price.
    QTest::newRow("price and sales on one line")
        << card({Title, QStringLiteral("¥59 1000+人付款"), QStringLiteral("浙江 杭州")}) << Price(59.0) << Sales(1000)
        << QStringLiteral("1000+人付款") << QStringLiteral("浙江 杭州") << QString();
    // Here the wording stands before the count, and the sales text keeps it.
    QTest::newRow("price and monthly sales on one line")
        << card({Title, QStringLiteral("¥59 月销1万+")}) << Price(59.0) << Sales(10000) << QStringLiteral("月销1万+")
        << QString() << QString();
    QTest::newRow("sold so many") << card({Title, QStringLiteral("¥"), QStringLiteral("25"),
                                           QStringLiteral("已售1000+件"), QStringLiteral("山东 临沂")})
                                  << Price(25.0) << Sales(1000) << QStringLiteral("已售1000+件")
                                  << QStringLiteral("山东 临沂") << QString();
    // Full-width digits are read as numbers, but the sales text keeps them as the card wrote them.
    QTest::newRow("full-width digits") << card({Title, QStringLiteral("￥５９"), QStringLiteral("１万+人付款")})
                                       << Price(59.0) << Sales(10000) << QStringLiteral("１万+人付款") << QString()
                                       << QString();
    // A count that is refused leaves the sales text empty as well, and its line, though the last
    // one, does not become the shop.
    QTest::newRow("sales beyond any card's count are none")
        << card({Title, QStringLiteral("¥"), QStringLiteral("5"), QStringLiteral("99999999999999999999人付款")})
        << Price(5.0) << Sales() << QString() << QString() << QString();
    QTest::newRow("a place abroad") << card({Title, QStringLiteral("¥"), QStringLiteral("199"), QStringLiteral("美国"),
                                             QStringLiteral("包邮"), QStringLiteral("海淘小馆")})
                                    << Price(199.0) << Sales() << QString() << QStringLiteral("美国")
                                    << QStringLiteral("海淘小馆");
    QTest::newRow("a place abroad with its city") << card({Title, QStringLiteral("日本 东京")}) << Price() << Sales()
                                                  << QString() << QStringLiteral("日本 东京") << QString();
    // 九龙 after 中国香港 is neither added to the region nor mistaken for the shop, although it is the
    // last line.
    QTest::newRow("a region written with its country")
        << card({Title, QStringLiteral("中国香港"), QStringLiteral("九龙")}) << Price() << Sales() << QString()
        << QStringLiteral("中国香港") << QString();
    QTest::newRow("中国台湾") << card({Title, QStringLiteral("中国台湾")}) << Price() << Sales() << QString()
                              << QStringLiteral("中国台湾") << QString();
    QTest::newRow("the longest name abroad") << card({Title, QStringLiteral("印度尼西亚")}) << Price() << Sales()
                                             << QString() << QStringLiteral("印度尼西亚") << QString();
    // 美国进口 begins with a country but goes on, so the search continues to the real place below it.
    QTest::newRow("a tag naming a country is no place")
        << card({Title, QStringLiteral("美国进口"), QStringLiteral("广东"), QStringLiteral("深圳")}) << Price()
        << Sales() << QString() << QStringLiteral("广东 深圳") << QString();
    QTest::newRow("a badge line is no shop")
        << card({Title, QStringLiteral("¥"), QStringLiteral("5"), QStringLiteral("源头厂家")}) << Price(5.0) << Sales()
        << QString() << QString() << QString();
    // The word for a kind of shop names none unless something stands before it.
    QTest::newRow("旗舰店 alone is no shop")
        << card({Title, QStringLiteral("¥"), QStringLiteral("5"), QStringLiteral("旗舰店")}) << Price(5.0) << Sales()
        << QString() << QString() << QString();
    // The shop is found above the trailing badges: 10年老店 and 金牌卖家 are passed over, even though the
    // first ends in 店 as a shop's name may.
    QTest::newRow("badges below the shop's line")
        << card({Title, QStringLiteral("¥"), QStringLiteral("5"), QStringLiteral("枸杞小铺"),
                 QStringLiteral("金牌卖家"), QStringLiteral("10年老店")})
        << Price(5.0) << Sales() << QString() << QString() << QStringLiteral("枸杞小铺");
    // The one line is the title, so its province, sign, count and final 店 all go unread.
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
    // The title is worked out from the same text, so choosing the wrong line as title would show
    // up as wrong figures.
    const CardFigures figures = cardFigures(text, titleOfLinkText(text));
    // QCOMPARE is tolerant for plain doubles, but an optional is compared with ==, so the price
    // must be exactly the double the literal gives.
    QCOMPARE(figures.price, price);
    QCOMPARE(figures.sales, sales);
    QCOMPARE(figures.salesText, salesText);
    QCOMPARE(figures.region, region);
    QCOMPARE(figures.shop, shop);
}

// Rows hold just the lines below the title. The text column shows how much of the card belongs to
// the price, which the number alone would not tell.
void TestCardText::prices_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<Price>("price");
    QTest::addColumn<QString>("priceText");
    // Taking the price as Price turns a literal such as 129.0 into the optional the column was
    // declared with; streaming a bare double would not match its type.
    const auto row = [](const char *name, const QStringList &lines, Price price, const QString &text) {
        QTest::newRow(name) << lines << price << text;
    };
    row("plain", {QStringLiteral("¥129.00")}, 129.0, QStringLiteral("¥129.00"));
    // The three parts are joined without blanks. The comma stays in the text and is dropped from
    // the number.
    row("group separator", {QStringLiteral("¥"), QStringLiteral("1,299"), QStringLiteral(".00")}, 1299.0,
        QStringLiteral("¥1,299.00"));
    row("from", {QStringLiteral("¥59起")}, 59.0, QStringLiteral("¥59起"));
    row("from, in an element of its own", {QStringLiteral("¥"), QStringLiteral("59"), QStringLiteral("起")}, 59.0,
        QStringLiteral("¥59起"));
    row("after a coupon", {QStringLiteral("券后¥59")}, 59.0, QStringLiteral("券后¥59"));
    row("after a subsidy", {QStringLiteral("补贴后¥59")}, 59.0, QStringLiteral("补贴后¥59"));
    // The words before the sign belong to the price too, so four lines make up the one text
    // 券后¥59.90.
    row("after a coupon, each part an element",
        {QStringLiteral("券后"), QStringLiteral("¥"), QStringLiteral("59"), QStringLiteral(".90")}, 59.9,
        QStringLiteral("券后¥59.90"));
    // The price after the coupon wins over the list price. This row and the next have them in
    // opposite orders, so neither "first" nor "last" would pass both.
    row("the price after a coupon before the list price", {QStringLiteral("¥79"), QStringLiteral("券后¥59")}, 59.0,
        QStringLiteral("券后¥59"));
    row("the list price after the coupon's", {QStringLiteral("券后价¥59"), QStringLiteral("¥79")}, 59.0,
        QStringLiteral("券后价¥59"));
    // A range counts as its low end, 99, while its text keeps both ends.
    row("a range", {QStringLiteral("￥99-199")}, 99.0, QStringLiteral("￥99-199"));
    row("a range with spaces and signs", {QStringLiteral("¥99 ~ ¥199")}, 99.0, QStringLiteral("¥99 ~ ¥199"));
    // "-199" is the range's other end, not a negative number or a second price.
    row("a range's high end in an element", {QStringLiteral("¥"), QStringLiteral("99"), QStringLiteral("-199")}, 99.0,
        QStringLiteral("¥99-199"));
    // The full-width point is read as a decimal point, and the text is left as written.
    row("full-width", {QStringLiteral("￥５９．９")}, 59.9, QStringLiteral("￥５９．９"));
    // With digits hidden, 7 would be a false price, so the number and the text are both left
    // empty.
    row("masked", {QStringLiteral("¥7??")}, Price(), QString());
    row("masked, in an element", {QStringLiteral("¥"), QStringLiteral("7**")}, Price(), QString());
    row("masked, in full-width", {QStringLiteral("￥7？？")}, Price(), QString());
}

void TestCardText::prices()
{
    QFETCH(QStringList, lines);
    QFETCH(Price, price);
    QFETCH(QString, priceText);
    // The title is passed in directly here, so these rows depend on the price reading and not on
    // how a title is found.
    const CardFigures figures = cardFigures(card(QStringList{Title} + lines), Title);
    QCOMPARE(figures.price, price);
    QCOMPARE(figures.priceText, priceText);
    // A price's lines are no place nor shop.
    QCOMPARE(figures.region, QString());
    QCOMPARE(figures.shop, QString());
}

// These rows give the line reader single lines, with no title or neighbours, mainly to pin down
// its wordings and its limits.
void TestCardText::salesOfLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<Sales>("sales");
    QTest::newRow("lower bound") << QStringLiteral("5000+人付款") << Sales(5000);
    QTest::newRow("received") << QStringLiteral("800+人收货") << Sales(800);
    QTest::newRow("万+") << QStringLiteral("1万+人付款") << Sales(10000);
    QTest::newRow("1.5万+") << QStringLiteral("1.5万+人付款") << Sales(15000);
    QTest::newRow("exact") << QStringLiteral("16199人付款") << Sales(16199);
    // The count need not start the line; it is the number next to the wording.
    QTest::newRow("words before the count") << QStringLiteral("月销 300+人付款") << Sales(300);
    QTest::newRow("no count") << QStringLiteral("人付款") << Sales();
    // People who want the item have not bought it, so this ending does not count as sales.
    QTest::newRow("other ending") << QStringLiteral("5000+人想要") << Sales();
    // 万 multiplies a number, and without digits before it there is nothing to multiply.
    QTest::newRow("a bare 万") << QStringLiteral("万+人付款") << Sales();
    QTest::newRow("monthly") << QStringLiteral("月销1万+") << Sales(10000);
    QTest::newRow("sold") << QStringLiteral("已售1000+") << Sales(1000);
    QTest::newRow("sold, counted in pieces") << QStringLiteral("已售 1000+件") << Sales(1000);
    // 已售罄 begins like 已售1000+ but means sold out and has no count, so the result is none, not
    // zero.
    QTest::newRow("sold out") << QStringLiteral("已售罄") << Sales();
    QTest::newRow("full-width") << QStringLiteral("５０００＋人付款") << Sales(5000);
    // The bound itself, 1,000,000,000,000, is still accepted; the rows below go past it.
    QTest::newRow("the bound") << QStringLiteral("1000000000000人付款") << Sales(MaxCardSales);
    // Twenty nines do not fit a qint64, which ends near 9.22 × 10^18, so the digits cannot be
    // converted first and compared afterwards.
    QTest::newRow("twenty digits") << QStringLiteral("99999999999999999999人付款") << Sales();
    // 10^15 fits a qint64, but times 10,000 it is 10^19 and does not, so an integer product would
    // overflow before it could be checked.
    QTest::newRow("万 of sixteen digits") << QStringLiteral("1000000000000000万+人付款") << Sales();
    // 100000001 times 10,000 is 1,000,010,000 thousand, just past the bound, so the limit applies
    // after 万 is multiplied in.
    QTest::newRow("past the bound in 万") << QStringLiteral("100000001万+人付款") << Sales();
    // A number of 400 digits is beyond even a double's range, which ends near 1.8 × 10^308.
    QTest::newRow("hundreds of digits") << QString(400, u'9') + QStringLiteral("人付款") << Sales();
}

void TestCardText::salesOfLine()
{
    QFETCH(QString, line);
    QFETCH(Sales, sales);
    // The leading :: is needed because the slot has the same name and would hide the free function
    // inside the class.
    QCOMPARE(::salesOfLine(line), sales);
}

void TestCardText::itemIdOf_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<QString>("id");
    // Qt Test stores a plain string literal in a row as a QString, so it fits the column without
    // QStringLiteral.
    QTest::newRow("first parameter") << QStringLiteral("https://item.taobao.com/item.htm?id=600001") << "600001";
    QTest::newRow("later parameter") << QStringLiteral("https://detail.tmall.com/item.htm?spm=a&id=12&skuId=19")
                                     << "12";
    // A plain search for "id=" would stop inside skuid and give 5. The fragment after # is no part
    // of the id either.
    QTest::newRow("a name ending in id is another") << QStringLiteral("https://x/item.htm?skuid=5&id=7#r") << "7";
    QTest::newRow("none") << QStringLiteral("https://x/item.htm?spm=1") << QString();
}

void TestCardText::itemIdOf()
{
    QFETCH(QString, href);
    QFETCH(QString, id);
    QCOMPARE(::itemIdOf(href), id);
}

// Follows five links through to two items: repeated links to one id merge, and an ad without an id
// adds nothing.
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
    const Items items = ::itemsOfLinks(links);
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0).id, QStringLiteral("1"));
    // Places count items, not links: id 1 takes up three links and the ad a fourth, yet id 2, the
    // fifth link, has place 2.
    QCOMPARE(items.at(0).place, 1);
    QCOMPARE(items.at(0).sales, Sales(10000));
    QCOMPARE(items.at(0).shop, QStringLiteral("杞乡人家"));
    QCOMPARE(items.at(1).id, QStringLiteral("2"));
    QCOMPARE(items.at(1).place, 2);
    // Items are told apart by id, so an equal title does not merge them.
    QCOMPARE(items.at(1).title, shared);
    QCOMPARE(items.at(1).price, Price(35.0));
    // The second card has no sales line, and it must not inherit the 10000 of the card with the
    // same title.
    QCOMPARE(items.at(1).sales, Sales());
    QCOMPARE(items.at(1).address, QStringLiteral("https://item.taobao.com/item.htm?id=2"));
}

void TestCardText::adItemIdOf_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<QString>("id");
    QTest::newRow("the ad redirector") << QStringLiteral("https://click.simba.taobao.com/cc_im?p=abc&s=1&id=712345&k=1")
                                       << "712345";
    QTest::newRow("its mobile host") << QStringLiteral("https://mclick.simba.taobao.com/cc_im?id=9&p=x") << "9";
    QTest::newRow("letter case of the host") << QStringLiteral("HTTPS://Click.Simba.Taobao.com/cc_im?id=9") << "9";
    QTest::newRow("no id") << QStringLiteral("https://click.simba.taobao.com/cc_im?p=600003&s=1&k=525") << QString();
    // The parameter is there but is not a number, so it is treated like a missing one.
    QTest::newRow("an id that is no item's")
        << QStringLiteral("https://click.simba.taobao.com/cc_im?id=abc") << QString();
    // The host has to match to its end; a longer name that merely begins with it is another site.
    QTest::newRow("another host") << QStringLiteral("https://click.simba.taobao.com.example/cc_im?id=9") << QString();
    // The name is looked for in the host, not anywhere in the address.
    QTest::newRow("the host in the path")
        << QStringLiteral("https://example.com/click.simba.taobao.com?id=9") << QString();
    // An ordinary item page has an id but gives none here, which is what keeps ads and results
    // apart.
    QTest::newRow("an item page") << QStringLiteral("https://item.taobao.com/item.htm?id=9") << QString();
}

void TestCardText::adItemIdOf()
{
    QFETCH(QString, href);
    QFETCH(QString, id);
    QCOMPARE(::adItemIdOf(href), id);
}

void TestCardText::isShopAddress_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<bool>("shop");
    QTest::newRow("store") << QStringLiteral("https://store.taobao.com/shop/view_shop.htm?user_number_id=1") << true;
    QTest::newRow("numbered shop") << QStringLiteral("https://shop123456.taobao.com/?spm=a") << true;
    // One label under tmall.com is a shop's name, except for Tmall's own hosts such as detail and
    // www in the rows below.
    QTest::newRow("a Tmall shop") << QStringLiteral("https://zhongning.tmall.com/shop/view_shop.htm") << true;
    QTest::newRow("天猫超市") << QStringLiteral("https://chaoshi.tmall.com/") << true;
    QTest::newRow("a Tmall Global shop") << QStringLiteral("https://kaoshou.tmall.hk") << true;
    QTest::newRow("Tmall's item page") << QStringLiteral("https://detail.tmall.com/item.htm?id=1") << false;
    QTest::newRow("Tmall's home") << QStringLiteral("https://www.tmall.com/") << false;
    // "shop1" in the query is what somebody searched for; the host decides.
    QTest::newRow("a search") << QStringLiteral("https://s.taobao.com/search?q=shop1") << false;
    // Without digits after it, "shop" is not a numbered shop's host.
    QTest::newRow("shop without a number") << QStringLiteral("https://shop.taobao.com/") << false;
    QTest::newRow("two labels under tmall") << QStringLiteral("https://a.b.tmall.com/") << false;
    QTest::newRow("another site") << QStringLiteral("https://store.taobao.com.example/") << false;
    // The right name without a web address around it is not enough.
    QTest::newRow("no scheme") << QStringLiteral("javascript:store.taobao.com") << false;
}

void TestCardText::isShopAddress()
{
    QFETCH(QString, href);
    QFETCH(bool, shop);
    QCOMPARE(::isShopAddress(href), shop);
}

// The rows check the order of links: which of an ad and a result survives, and which item a shop
// link belongs to.
void TestCardText::adsAndShopLinks_data()
{
    QTest::addColumn<Links>("links");
    // Each item as "id|title|shop|广告 or empty|place".
    QTest::addColumn<QStringList>("items");
    const QString a = QStringLiteral("宁夏特级枸杞子 中宁头茬免洗 500g 正品");
    const QString b = QStringLiteral("枸杞原浆 宁夏鲜枸杞汁 30ml*10袋 礼盒装");
    const QString item = QStringLiteral("https://item.taobao.com/item.htm?id=");
    // Ends in "id=" like the item prefix above, so a row completes either address by adding one
    // digit.
    const QString ad = QStringLiteral("https://click.simba.taobao.com/cc_im?p=x&s=1&id=");
    const QString store = QStringLiteral("https://store.taobao.com/shop/view_shop.htm?user_number_id=");
    // An empty shop leaves an empty last line, which has to read as no shop.
    const auto cardOf = [](const QString &title, const QString &shop) {
        return card({title, QStringLiteral("¥"), QStringLiteral("39"), QStringLiteral("宁夏"), shop});
    };

    QTest::newRow("an ad's item") << Links{{ad + u'7', cardOf(b, QStringLiteral("杞乡人家"))}}
                                  << QStringList{QStringLiteral("7|%1|杞乡人家|广告|1").arg(b)};
    QTest::newRow("an ad without an item id is none")
        << Links{{QStringLiteral("https://click.simba.taobao.com/cc_im?p=9"), b}} << QStringList{};
    // The ad for 7 comes first but gives way to the later result, which takes its own position:
    // item 1 has place 1 and item 7 place 2, without the ad mark.
    QTest::newRow("an ad, then the same item as a result: one row, the result's")
        << Links{{ad + u'7', cardOf(b, QString())}, {item + u'1', cardOf(a, QString())}, {item + u'7', b}}
        << QStringList{QStringLiteral("1|%1|||1").arg(a), QStringLiteral("7|%1|||2").arg(b)};
    // In this order the result is already there, so the ad changes neither its place nor its mark.
    QTest::newRow("a result, then an ad for it")
        << Links{{item + u'7', b}, {ad + u'7', b}} << QStringList{QStringLiteral("7|%1|||1").arg(b)};
    // No result for 7 follows, so the ad stays where it was first seen, at place 1, and its
    // repetition is dropped.
    QTest::newRow("an ad twice") << Links{{ad + u'7', b}, {item + u'1', a}, {ad + u'7', b}}
                                 << QStringList{QStringLiteral("7|%1||广告|1").arg(b),
                                                QStringLiteral("1|%1|||2").arg(a)};
    QTest::newRow("the shop's link names it whole")
        << Links{{item + u'1', cardOf(a, QStringLiteral("听岛音频"))}, {store + u'1', QStringLiteral("听岛音频")}}
        << QStringList{QStringLiteral("1|%1|听岛音频||1").arg(a)};
    // The card's last line is only a badge; the text of the shop's own link decides.
    QTest::newRow("the link's name over the last line's guess")
        << Links{{item + u'1', cardOf(a, QStringLiteral("金牌卖家"))},
                 {QStringLiteral("https://zakka.tmall.com/"), QStringLiteral("ZAKKA数码研究所")}}
        << QStringList{QStringLiteral("1|%1|ZAKKA数码研究所||1").arg(a)};
    // A shop link belongs to the item before it. The second link's text has two lines, and the
    // name is 天猫超市, not the badge 天猫 above it.
    QTest::newRow("each shop link its own item's")
        << Links{{item + u'1', a},
                 {QStringLiteral("https://shop55.taobao.com/"), QStringLiteral("宁波家电批发部")},
                 {item + u'2', b},
                 {QStringLiteral("https://chaoshi.tmall.com/"), QStringLiteral("天猫\n天猫超市")}}
        << QStringList{QStringLiteral("1|%1|宁波家电批发部||1").arg(a), QStringLiteral("2|%1|天猫超市||2").arg(b)};
    // The search link does not end item 1's card. 进店 is a button's label and not a name, so the
    // next store link supplies 卫浴五金, and the one after it no longer replaces that.
    QTest::newRow("the item's own links and other slots between")
        << Links{{item + u'1', QString()},
                 {QStringLiteral("https://s.taobao.com/search?q=x"), QStringLiteral("大家都在搜 黑枸杞")},
                 {item + u'1', a},
                 {store + u'1', QStringLiteral("进店")},
                 {store + u'1', QStringLiteral("卫浴五金")},
                 {store + u'2', QStringLiteral("另一家店")}}
        << QStringList{QStringLiteral("1|%1|卫浴五金||1").arg(a)};
    // The ad yields no item but still closes the card; otherwise 广告店 would be given to item 1.
    QTest::newRow("an ad without an id ends the card before it")
        << Links{{item + u'1', a},
                 {QStringLiteral("https://click.simba.taobao.com/cc_im?p=9"), b},
                 {store + u'9', QStringLiteral("广告店")}}
        << QStringList{QStringLiteral("1|%1|||1").arg(a)};
    // With no item before it the link is dropped, not kept for the item that follows.
    QTest::newRow("a shop link before any item") << Links{{store + u'9', QStringLiteral("某店")}, {item + u'1', a}}
                                                 << QStringList{QStringLiteral("1|%1|||1").arg(a)};
}

void TestCardText::adsAndShopLinks()
{
    QFETCH(Links, links);
    QFETCH(QStringList, items);
    QStringList found;
    for (const Item &item : ::itemsOfLinks(links)) {
        // Flattening an item to one string lets a row state it in a line; empty fields keep their
        // separators, so "1|title|||1" has neither shop nor ad mark.
        found.append(QStringList{item.id, item.title, item.shop, item.ad ? QStringLiteral("广告") : QString(),
                                 QString::number(item.place)}
                         .join(u'|'));
        // An ad's item is linked to its own page, not through the redirector.
        if (item.ad) {
            QCOMPARE(item.address, QStringLiteral("https://item.taobao.com/item.htm?id=") + item.id);
        }
    }
    // Comparing whole lists also checks the number of items and their order.
    QCOMPARE(found, items);
}

QTEST_GUILESS_MAIN(TestCardText)
#include "tst_cardtext.moc"
