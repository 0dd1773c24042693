#pragma once

#include "item.h"
#include "roottable.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

// The root table as rows: 词根, 标题数, 销量, 占比, 首现, 提示. Forbidden roots are red and say "违禁".
class RootTableModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RootTableModel)

public:
    enum Column { WordColumn, TitlesColumn, SalesColumn, ShareColumn, FirstColumn, HintColumn, ColumnCount };
    // The value a column sorts by.
    static constexpr int SortRole = Qt::UserRole;

    explicit RootTableModel(QObject *parent = nullptr);

    void setTable(const RootTable &table);
    const RootTable &table() const { return m_table; }
    // Each root's summed sales, in the table's order; empty leaves the column blank. A lower bound
    // reads "1500+" and sorts as 1500.
    void setSales(const QVector<SalesSum> &sales);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // What a column means, for its header's tooltip.
    static QString headerToolTip(int section);

private:
    RootTable m_table;
    QVector<SalesSum> m_sales;
};

// Sorting of the root table: by the column's value; equal counts (标题数, 占比) by first place,
// so the strongest roots lead in the descending order.
class RootSortModel final : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RootSortModel)

public:
    explicit RootSortModel(QObject *parent = nullptr);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};
