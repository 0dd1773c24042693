/*
 * Narrows the rows to those where the title, shop or region holds the set text, searching each
 * cell on its own and ignoring letter case.
 */
#include "itemfiltermodel.h"

#include "itemtablemodel.h"

ItemFilterModel::ItemFilterModel(QObject *parent) : QSortFilterProxyModel(parent) {}

void ItemFilterModel::setText(const QString &text)
{
    const QString trimmed = text.trimmed();
    // A space typed at either end changes nothing, so the rows aren't tested again.
    if (trimmed == m_text) {
        return;
    }
    m_text = trimmed;
    invalidateFilter();
}

bool ItemFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_text.isEmpty()) {
        return true;
    }
    for (const int column : {ItemTableModel::TitleColumn, ItemTableModel::ShopColumn, ItemTableModel::RegionColumn}) {
        const QString cell = sourceModel()->index(sourceRow, column, sourceParent).data().toString();
        if (cell.contains(m_text, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}
