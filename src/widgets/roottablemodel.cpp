/*
 * Serves a root table to a view as display text, sort values, colour and alignment, and orders its
 * rows through a proxy. A new table comes in through setTable, and its sales follow separately
 * through setSales, matched to the roots by position. RootSortModel compares the values given
 * under SortRole, not the text shown, and settles equal numbers by where a root first occurs.
 */
#include "roottablemodel.h"

#include <QBrush>
#include <QCoreApplication>

RootTableModel::RootTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void RootTableModel::setTable(const RootTable &table)
{
    beginResetModel();
    m_table = table;
    // The sums belong to the old roots by position; kept, they would show beside the wrong words
    // until the next setSales.
    m_sales.clear();
    endResetModel();
}

void RootTableModel::setSales(const QVector<SalesSum> &sales)
{
    // A list of another length cannot be matched to the rows and counts as no sales. data relies
    // on this when it reads m_sales by row.
    m_sales = sales.size() == m_table.roots.size() ? sales : QVector<SalesSum>();
    // An empty table has no last row to name in the signal. Otherwise the signal also lets a proxy
    // sorted by sales put its rows in order again.
    if (!m_table.roots.isEmpty()) {
        emit dataChanged(index(0, SalesColumn), index(rowCount() - 1, SalesColumn));
    }
}

int RootTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_table.roots.size());
}

int RootTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RootTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_table.roots.size()) {
        return {};
    }
    const Root &root = m_table.roots.at(index.row());
    // Rounded to a whole percent: 1 title of 3 gives 33. An empty table would divide by zero,
    // hence the test.
    const int share = m_table.titleCount > 0 ? qRound(100.0 * root.titles / m_table.titleCount) : 0;
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case WordColumn:
            return root.word;
        case TitlesColumn:
            return root.titles;
        case SalesColumn:
            // An invalid value, not 0, marks unknown sales, and RootsPage::exportRows tests for
            // it.
            return m_sales.isEmpty() ? QVariant() : QVariant(m_sales.at(index.row()).text());
        case ShareColumn:
            return QStringLiteral("%1%").arg(share);
        case FirstColumn:
            return root.first;
        case HintColumn:
            return root.forbidden ? QCoreApplication::translate("RootTable", "违禁") : QString();
        }
        break;
    case SortRole:
        switch (index.column()) {
        case WordColumn:
            return root.word;
        case TitlesColumn:
        case ShareColumn:
            // The share sorts by its count, since rounding hides differences: of 1000 titles, 14
            // and 11 both read 1%.
            return root.titles;
        case SalesColumn:
            // value, unlike at, gives a default sum while m_sales is empty, so sorting a blank
            // column is possible.
            return m_sales.value(index.row()).total;
        case FirstColumn:
            return root.first;
        case HintColumn:
            return root.forbidden;
        }
        break;
    case Qt::ForegroundRole:
        if (root.forbidden) {
            return QBrush(Qt::red);
        }
        break;
    case Qt::TextAlignmentRole:
        if (index.column() != WordColumn && index.column() != HintColumn) {
            return int(Qt::AlignRight | Qt::AlignVCenter);
        }
        break;
    default:
        break;
    }
    return {};
}

QVariant RootTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::ToolTipRole) {
        return headerToolTip(section);
    }
    // Row headers and the remaining roles keep the base class's answers.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (section) {
    case WordColumn:
        return QCoreApplication::translate("RootTable", "词根");
    case TitlesColumn:
        return QCoreApplication::translate("RootTable", "标题数");
    case SalesColumn:
        return QCoreApplication::translate("RootTable", "销量");
    case ShareColumn:
        return QCoreApplication::translate("RootTable", "占比");
    case FirstColumn:
        return QCoreApplication::translate("RootTable", "首现");
    case HintColumn:
        return QCoreApplication::translate("RootTable", "提示");
    }
    return {};
}

QString RootTableModel::headerToolTip(int section)
{
    switch (section) {
    case WordColumn:
        return QCoreApplication::translate("RootTable", "标题里的词，全角半角、大小写算同一个");
    case TitlesColumn:
        return QCoreApplication::translate("RootTable", "含这个词的标题有几条（一条标题只算一次）");
    case SalesColumn:
        return QCoreApplication::translate("RootTable", "这些标题下宝贝的销量之和（每件宝贝只算一次）");
    case ShareColumn:
        return QCoreApplication::translate("RootTable", "含这个词的标题占全部标题的比例");
    case FirstColumn:
        return QCoreApplication::translate("RootTable", "第一次出现在第几条标题");
    case HintColumn:
        return QCoreApplication::translate("RootTable", "“违禁”：广告法禁用的词或医疗用语，标题里不要用");
    }
    return {};
}

RootSortModel::RootSortModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    // By the displayed text, "1500+" would not parse as a number and would compare as 0.
    setSortRole(RootTableModel::SortRole);
}

bool RootSortModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const int column = left.column();
    if (column == RootTableModel::WordColumn) {
        return left.data(sortRole()).toString().localeAwareCompare(right.data(sortRole()).toString()) < 0;
    }
    // The forbidden flag becomes 0 or 1 here, so descending order puts forbidden roots on top.
    const qint64 a = left.data(sortRole()).toLongLong();
    const qint64 b = right.data(sortRole()).toLongLong();
    if (a != b) {
        return a < b;
    }
    // Ties by first place, the earlier counting as the stronger.
    const QModelIndex leftFirst = left.siblingAtColumn(RootTableModel::FirstColumn);
    const QModelIndex rightFirst = right.siblingAtColumn(RootTableModel::FirstColumn);
    // The comparison is turned round: with equal counts, a root first met in title 5 is less than
    // one from title 2, so descending order shows 2 first.
    return leftFirst.data(sortRole()).toInt() > rightFirst.data(sortRole()).toInt();
}
