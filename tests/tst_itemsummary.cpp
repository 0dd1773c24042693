// What "宝贝明细" says of its items: counts, a sum of sales that says when it is a lower bound,
// why there are more items than titles, and the prices' lowest, median, mean and highest.
#include "itemsummary.h"

#include <QTest>

namespace {
// "title|price|sales|sales text", one item each; empty fields are missing.
Items itemsOf(const QStringList &rows)
{
    Items items;
    for (const QString &row : rows) {
        // "b|2||" gives title b, price 2 and two empty fields. value() returns an empty string for
        // a field past the end, so a shorter row is allowed too.
        const QStringList f = row.split(u'|');
        Item item;
        item.title = f.value(0);
        if (!f.value(1).isEmpty()) {
            item.price = f.value(1).toDouble();
        }
        if (!f.value(2).isEmpty()) {
            item.sales = f.value(2).toLongLong();
        }
        item.salesText = f.value(3);
        items.append(item);
    }
    return items;
}
QStringList list(std::initializer_list<const char *> rows)
{
    QStringList all;
    for (const char *row : rows) {
        all.append(QString::fromUtf8(row));
    }
    return all;
}
} // namespace

class TestItemSummary : public QObject
{
    Q_OBJECT

private slots:
    void summary_data();
    void summary();
    void prices_data();
    void prices();
};

void TestItemSummary::summary_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << QStringList() << QStringLiteral("共0件宝贝，0件有销量，销量合计0");
    QTest::newRow("exact figures") << list({"a|1|100|100人付款", "b|2|23|23人收货"})
                                   << QStringLiteral("共2件宝贝，2件有销量，销量合计123");
    // 10000 + 143599 = 153599. The "+" in the first sales text makes the whole sum a lower bound;
    // c counts as an item but not among those with sales.
    QTest::newRow("one lower bound makes the sum one")
        << list({"a|1|10000|1万+人付款", "b|2|143599|143599人付款", "c|3||"})
        << QStringLiteral("共3件宝贝，2件有销量，销量合计153599+");
    QTest::newRow("a missing figure is no bound")
        << list({"a|1|5|5人付款", "b|2||"}) << QStringLiteral("共2件宝贝，1件有销量，销量合计5");
    // The two 枸杞 titles differ only in letter case and count as one: three items, two titles, 5 +
    // 6 + 7 = 18.
    QTest::newRow("one title, two shops")
        << list({"枸杞 500g|1|5|5人付款", "枸杞 500G|2|6|6人付款", "b|3|7|7人付款"})
        << QStringLiteral("共3件宝贝，3件有销量，销量合计18（2条标题：同一标题有几家店铺在卖）");
}

void TestItemSummary::summary()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, text);
    QCOMPARE(itemsSummaryText(itemsOf(rows)), text);
}

void TestItemSummary::prices_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("text");
    QTest::newRow("no price") << list({"a||1|1"}) << QString();
    QTest::newRow("one") << list({"a|19.9||"}) << QStringLiteral("价格：最低19.90，中位19.90，平均19.90，最高19.90");
    // Sorted 10, 11, 30: the median is 11, the mean 51 / 3 = 17.
    QTest::newRow("odd count: the middle one")
        << list({"a|30||", "b|10||", "c|11||"}) << QStringLiteral("价格：最低10.00，中位11.00，平均17.00，最高30.00");
    // The median lies between 20 and 30, so 25, and the mean is 100 / 4 = 25. Counting d as 0
    // would lower the mean to 20.
    QTest::newRow("even count: between the middle two, items without a price left out")
        << list({"a|40||", "b|10||", "c|20||", "d|||", "e|30||"})
        << QStringLiteral("价格：最低10.00，中位25.00，平均25.00，最高40.00");
}

void TestItemSummary::prices()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, text);
    QCOMPARE(itemsPriceText(itemsOf(rows)), text);
}

// Only text is computed here, so no display or QApplication is needed.
QTEST_GUILESS_MAIN(TestItemSummary)
#include "tst_itemsummary.moc"
