/*
 * Keeps the items that are ads or whose titles the list names, and serves them to views and
 * totals. setItems is the one place the rows change; the counts, sums and cell values are read
 * from them on demand, so nothing needs refreshing beside them. data answers for a cell both as
 * shown and as a sort value, so a view must sort by SortRole to put missing prices and sales below
 * the real ones. Headers and cells go by the Column numbers, whatever order a view lays them out
 * in.
 */
#include "itemtablemodel.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>
#include <iterator>

ItemTableModel::ItemTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void ItemTableModel::setItems(const Items &items, const QStringList &lines)
{
    // Folded once into a set, so each item costs one lookup; a line "Red Cup" lists the title "red
    // cup", but not "red cup large".
    QSet<QString> listed;
    for (const QString &line : lines) {
        listed.insert(line.toCaseFolded());
    }
    Items rows;
    for (const Item &item : items) {
        if (item.ad || listed.contains(item.title.toCaseFolded())) {
            rows.append(item);
        }
    }
    // A reset drops the views' selection, so the same rows in the same order cause none.
    if (rows == m_rows) {
        return;
    }
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

QHash<QString, SalesSum> ItemTableModel::salesByTitle() const
{
    QHash<QString, SalesSum> sales;
    for (const Item &item : m_rows) {
        // The same folding as in setItems joins titles that differ only in letter case under one
        // key.
        if (item.sales && !item.ad) {
            sales[item.title.toCaseFolded()].add(item);
        }
    }
    return sales;
}

Items ItemTableModel::adRows() const
{
    Items ads;
    std::copy_if(m_rows.cbegin(), m_rows.cend(), std::back_inserter(ads), [](const Item &item) { return item.ad; });
    return ads;
}

int ItemTableModel::rowsWithSales() const
{
    return int(std::count_if(m_rows.cbegin(), m_rows.cend(), [](const Item &item) { return item.sales.has_value(); }));
}

qint64 ItemTableModel::salesTotal() const
{
    qint64 total = 0;
    for (const Item &item : m_rows) {
        // Ads count here, unlike in salesByTitle, and a row without sales adds 0.
        total = addSales(total, item.sales.value_or(0));
    }
    return total;
}

int ItemTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ItemTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ItemTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return {};
    }
    const Item &item = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    // The two roles share the columns and part only for the price, the sales and the ad mark.
    case SortRole:
        switch (index.column()) {
        case PageColumn:
            return item.page;
        case PlaceColumn:
            return item.place;
        case TitleColumn:
            return item.title;
        case PriceColumn:
            if (role == SortRole) {
                // A price of 59.5 sorts as 59.5 and shows as 59.50; a missing one sorts as -1 and
                // shows empty.
                return item.price.value_or(-1.0);
            }
            return item.price ? QString::number(*item.price, 'f', 2) : QString();
        case SalesColumn:
            if (role == SortRole) {
                return item.sales.value_or(-1);
            }
            // An invalid value leaves the cell blank, so missing sales aren't read as 0.
            return item.sales ? QVariant(*item.sales) : QVariant();
        case SalesTextColumn:
            return item.salesText;
        case RegionColumn:
            return item.region;
        case ShopColumn:
            return item.shop;
        case IdColumn:
            return item.id;
        case AdColumn:
            if (role == SortRole) {
                return int(item.ad);
            }
            return item.ad ? QCoreApplication::translate("ItemTable", "广告") : QString();
        case AddressColumn:
            return item.address;
        }
        break;
    case Qt::ToolTipRole:
        // The card's own words: "1万+人付款" is at least 10000, "券后¥59" a price after a coupon.
        if (index.column() == SalesColumn) {
            return item.salesText;
        }
        if (index.column() == PriceColumn) {
            return item.priceText;
        }
        if (index.column() == TitleColumn || index.column() == AddressColumn) {
            // Both columns can be narrower than their text, which the tooltip gives in full.
            return index.data().toString();
        }
        break;
    case Qt::TextAlignmentRole:
        switch (index.column()) {
        case PageColumn:
        case PlaceColumn:
        case PriceColumn:
        case SalesColumn:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            break;
        }
        break;
    default:
        break;
    }
    return {};
}

QVariant ItemTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row numbers and the other roles keep Qt's defaults.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (section) {
    case PageColumn:
        return QCoreApplication::translate("ItemTable", "页");
    case PlaceColumn:
        return QCoreApplication::translate("ItemTable", "位");
    case TitleColumn:
        return QCoreApplication::translate("ItemTable", "标题");
    case PriceColumn:
        return QCoreApplication::translate("ItemTable", "价格");
    case SalesColumn:
        return QCoreApplication::translate("ItemTable", "销量");
    case SalesTextColumn:
        return QCoreApplication::translate("ItemTable", "销量原文");
    case RegionColumn:
        return QCoreApplication::translate("ItemTable", "地区");
    case ShopColumn:
        return QCoreApplication::translate("ItemTable", "店铺");
    case IdColumn:
        return QCoreApplication::translate("ItemTable", "宝贝ID");
    case AdColumn:
        return QCoreApplication::translate("ItemTable", "广告");
    case AddressColumn:
        return QCoreApplication::translate("ItemTable", "链接");
    }
    return {};
}
