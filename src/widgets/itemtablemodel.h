#pragma once

#include "item.h"

#include <QAbstractTableModel>
#include <QHash>

// The items of a search as rows, in the columns of the export's sheet: 页, 位, 标题, 价格, 销量, 销量原文,
// 地区, 店铺, 宝贝ID, 链接, 广告, so a copy pastes as the sheet reads. An item is a row while
// a line of the list names it (its title, letter case ignored), so the seller's edits of the list
// take items out and bring them back. An ad's item is a row throughout: the list holds no ad.
class ItemTableModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ItemTableModel)

public:
    enum Column {
        PageColumn,
        PlaceColumn,
        TitleColumn,
        PriceColumn,
        SalesColumn,
        SalesTextColumn,
        RegionColumn,
        ShopColumn,
        IdColumn,
        AddressColumn,
        AdColumn,
        ColumnCount
    };
    // The value a column sorts by: numbers for the number columns, a missing one below every other.
    static constexpr int SortRole = Qt::UserRole;

    explicit ItemTableModel(QObject *parent = nullptr);

    // The items harvested, and the lines of the list that decide which of them are rows.
    void setItems(const Items &items, const QStringList &lines);
    // The rows, in the search's order (page, then place), whatever order a view sorts them in.
    const Items &rows() const { return m_rows; }
    // The summed sales of the rows under each title, by the title case-folded; only rows with sales,
    // the ads' rows left out.
    QHash<QString, SalesSum> salesByTitle() const;
    // The rows of items met only through ads.
    Items adRows() const;
    int rowsWithSales() const;
    qint64 salesTotal() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    Items m_rows;
};
