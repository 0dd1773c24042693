/*
 * Adds opening and copying to a table view by listening to its double-clicks, key presses and
 * context-menu requests. Row numbers are those of the view's own model, so they follow its sorting
 * and filtering. Opening reads the row's address and emits openRequested for the owner to act on;
 * copying writes a link or a cell straight to the clipboard and hands whole rows to the copier.
 * The menu and the keys end in the same methods.
 */
#include "itemrowactions.h"

#include "outboundaddress.h"
#include "tablecopy.h"

#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QSet>
#include <QTableView>

#include <algorithm>

ItemRowActions::ItemRowActions(QTableView *view, TableCopier *copier, int addressColumn)
    : QObject(view), m_view(view), m_copier(copier), m_addressColumn(addressColumn)
{
    m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, &ItemRowActions::showMenu);
    connect(m_view, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { openRow(index.row()); });
    m_view->installEventFilter(this);
}

QString ItemRowActions::addressOf(int row) const
{
    return m_view->model()->index(row, m_addressColumn).data().toString();
}

void ItemRowActions::openRow(int row)
{
    const QString address = addressOf(row);
    // Double-click and Enter come here without the menu's enabled check, so the address is tested
    // again.
    if (isWebAddress(address)) {
        emit openRequested(address);
    }
}

void ItemRowActions::copyLink(int row) const
{
    QApplication::clipboard()->setText(addressOf(row));
}

void ItemRowActions::copyCell(const QModelIndex &index) const
{
    QApplication::clipboard()->setText(index.data().toString());
}

QList<int> ItemRowActions::selectedRows() const
{
    // Several selected cells of a row count once; the set has no order, so cells in rows 4, 4 and
    // 1 give 1, 4 after sorting.
    QSet<int> rows;
    const QModelIndexList selected = m_view->selectionModel()->selectedIndexes();
    for (const QModelIndex &index : selected) {
        rows.insert(index.row());
    }
    QList<int> sorted(rows.cbegin(), rows.cend());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

void ItemRowActions::copySelectedRows() const
{
    const QList<int> rows = selectedRows();
    if (!rows.isEmpty()) {
        m_copier->copyRows(rows);
    }
}

QMenu *ItemRowActions::createMenu(const QModelIndex &index, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("itemRowMenu"));
    const int row = index.row();
    QAction *open = menu->addAction(tr("打开宝贝"), this, [this, row] { openRow(row); });
    open->setEnabled(isWebAddress(addressOf(row)));
    QAction *link = menu->addAction(tr("复制链接"), this, [this, row] { copyLink(row); });
    link->setEnabled(!addressOf(row).isEmpty());
    // The menu stays open while the model can change; a persistent index follows its cell or turns
    // invalid, where a plain one would go stale.
    const QPersistentModelIndex cell(index);
    menu->addAction(tr("复制单元格"), this, [this, cell] { copyCell(cell); });
    menu->addAction(tr("复制所选行"), this, &ItemRowActions::copySelectedRows)->setEnabled(!selectedRows().isEmpty());
    return menu;
}

void ItemRowActions::showMenu(const QPoint &position)
{
    // From the keyboard (the menu key) the point may be on no row: the current one is meant.
    QModelIndex index = m_view->indexAt(position);
    if (!index.isValid()) {
        index = m_view->currentIndex();
    }
    if (!index.isValid()) {
        return;
    }
    // A click inside the selection keeps it, so several rows can be copied; one outside selects
    // that cell alone. NoUpdate then moves the current cell without touching the selection.
    if (!m_view->selectionModel()->isSelected(index)) {
        m_view->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
        m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
    QMenu *menu = createMenu(index, m_view);
    // popup returns at once, so the menu has to delete itself.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_view->viewport()->mapToGlobal(position));
}

bool ItemRowActions::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view || event->type() != QEvent::KeyPress) {
        return QObject::eventFilter(watched, event);
    }
    auto *key = static_cast<QKeyEvent *>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
        if (m_view->currentIndex().isValid()) {
            openRow(m_view->currentIndex().row());
        }
        return true;
    }
    if (key->matches(QKeySequence::Copy)) {
        const QModelIndexList selected = m_view->selectionModel()->selectedIndexes();
        // Two cells of one row already copy the whole row, once.
        if (selected.size() == 1) {
            copyCell(selected.constFirst());
        } else {
            copySelectedRows();
        }
        return true;
    }
    return QObject::eventFilter(watched, event);
}
