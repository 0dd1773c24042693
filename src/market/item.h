#pragma once

#include <QMetaType>
#include <QString>
#include <QVector>
#include <QtNumeric>

#include <limits>
#include <optional>

/// One item of the results, as its card shows it.
struct Item
{
    int page = 0;  // the result page, from 1
    int place = 0; // among that page's items, from 1
    QString title;
    std::optional<double> price;
    QString priceText; // as the card wrote it: "券后¥59"
    // Paid and received counts alike; "1.5万+" is 15000, a lower bound.
    std::optional<qint64> sales;
    QString salesText; // as the card wrote it: "1.5万+人付款"
    QString region;    // province and city: "浙江 杭州"
    QString shop;
    QString id;      // the id= of the address; empty when it has none
    QString address; // the link's href; an ad's item its own page
    // Met only through ads: links to the ad redirector, none to the item itself.
    bool ad = false;

    // The item's identity across pages: its id, or its address without one.
    QString key() const { return id.isEmpty() ? address : id; }

    friend bool operator==(const Item &a, const Item &b)
    {
        return a.page == b.page && a.place == b.place && a.title == b.title && a.price == b.price &&
               a.priceText == b.priceText && a.sales == b.sales && a.salesText == b.salesText && a.region == b.region &&
               a.shop == b.shop && a.id == b.id && a.address == b.address && a.ad == b.ad;
    }
    friend bool operator!=(const Item &a, const Item &b) { return !(a == b); }
};

using Items = QVector<Item>;
Q_DECLARE_METATYPE(Items)

/// Sales added up, held at the largest figure instead of wrapping round.
inline qint64 addSales(qint64 sum, qint64 sales)
{
    qint64 total = 0;
    return qAddOverflow(sum, sales, &total) ? std::numeric_limits<qint64>::max() : total;
}

/// Whether the card's figure is a lower bound: "1万+人付款" is at least 10000.
inline bool salesAreLowerBound(const Item &item)
{
    return item.salesText.contains(u'+');
}

/// Sales summed, and whether any figure summed was a lower bound, which makes the sum one too.
struct SalesSum
{
    qint64 total = 0;
    bool lowerBound = false;

    void add(const SalesSum &other)
    {
        total = addSales(total, other.total);
        lowerBound = lowerBound || other.lowerBound;
    }
    // The item's sales, if it has any.
    void add(const Item &item)
    {
        if (item.sales) {
            add(SalesSum{*item.sales, salesAreLowerBound(item)});
        }
    }
    // "153599", or "153599+" for a lower bound.
    QString text() const { return QString::number(total) + (lowerBound ? QStringLiteral("+") : QString()); }

    friend bool operator==(const SalesSum &a, const SalesSum &b)
    {
        return a.total == b.total && a.lowerBound == b.lowerBound;
    }
};
