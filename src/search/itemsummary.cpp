#include "itemsummary.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>
#include <numeric>

namespace {
QString price(double value)
{
    return QString::number(value, 'f', 2);
}
} // namespace

QString itemsSummaryText(const Items &items)
{
    int withSales = 0;
    int ads = 0;
    SalesSum total;
    QSet<QString> titles;
    for (const Item &item : items) {
        titles.insert(item.title.toCaseFolded());
        ads += item.ad ? 1 : 0;
        withSales += item.sales ? 1 : 0;
        total.add(item);
    }
    QString text = QCoreApplication::translate("ItemsPage", "共%1件宝贝").arg(items.size());
    if (ads > 0) {
        text += QCoreApplication::translate("ItemsPage", "，其中广告%1件").arg(ads);
    }
    text += QCoreApplication::translate("ItemsPage", "，%1件有销量，销量合计%2").arg(withSales).arg(total.text());
    if (titles.size() < items.size()) {
        text += QCoreApplication::translate("ItemsPage", "（%1条标题：同一标题有几家店铺在卖）").arg(titles.size());
    }
    return text;
}

QString itemsPriceText(const Items &items)
{
    QVector<double> prices;
    for (const Item &item : items) {
        if (item.price) {
            prices.append(*item.price);
        }
    }
    if (prices.isEmpty()) {
        return {};
    }
    std::sort(prices.begin(), prices.end());
    const int n = int(prices.size());
    const double median = n % 2 ? prices.at(n / 2) : (prices.at(n / 2 - 1) + prices.at(n / 2)) / 2;
    const double mean = std::accumulate(prices.cbegin(), prices.cend(), 0.0) / n;
    return QCoreApplication::translate("ItemsPage", "价格：最低%1，中位%2，平均%3，最高%4")
        .arg(price(prices.constFirst()), price(median), price(mean), price(prices.constLast()));
}
