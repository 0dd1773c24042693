#pragma once

#include <QList>
#include <QObject>

class QMenu;
class QModelIndex;
class QTableView;
class TableCopier;

// The next step from a row of "宝贝明细": a double-click or Enter opens the item in the default
// browser, and its menu opens it too, copies its link, the cell, or the rows selected. Ctrl+C copies
// a single selected cell as it is, and several cells as their rows under the header, as text and as
// an HTML table, as "复制全部" does with every row.
class ItemRowActions final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ItemRowActions)

public:
    // A child of view; the cells are selected one by one from now on, so a cell can be copied alone.
    // Installed after copier, so its Ctrl+C goes first.
    ItemRowActions(QTableView *view, TableCopier *copier, int addressColumn);

    // The menu of the row at index, as the seller's right-click shows it.
    QMenu *createMenu(const QModelIndex &index, QWidget *parent);

    void openRow(int row);
    void copyLink(int row) const;
    void copyCell(const QModelIndex &index) const;
    // The rows holding a selected cell, in the view's order, under the header.
    void copySelectedRows() const;

signals:
    // The address of the item to show in the default browser; only web addresses are asked for.
    void openRequested(const QString &address);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString addressOf(int row) const;
    QList<int> selectedRows() const;
    void showMenu(const QPoint &position);

    QTableView *m_view;
    TableCopier *m_copier;
    int m_addressColumn;
};
