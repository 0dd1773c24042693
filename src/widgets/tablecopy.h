#pragma once

#include <QList>
#include <QObject>

class QTableView;

// Copies a table view's rows for a spreadsheet in the view's order, every column of its model with
// the model's texts, a column the view hides too (a page shows less than the sheet has):
// Ctrl+C on the view the selected rows as tab-separated text; copyAll() every row under the header,
// as such text and as an HTML table that names its charset, the link column's cells as links. A text
// cell a spreadsheet would run as a formula is guarded in both as in a CSV file.
class TableCopier final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TableCopier)

public:
    // A child of view; linkColumn -1 for none.
    explicit TableCopier(QTableView *view, int linkColumn = -1);

    QString rowsAsText(const QList<int> &rows, bool withHeader) const;
    QString tableAsHtml() const;
    QString rowsAsHtml(const QList<int> &rows) const;
    void copySelection() const;
    void copyAll() const;
    // The rows under the header, as text and as an HTML table.
    void copyRows(const QList<int> &rows) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<int> allRows() const;

    QTableView *m_view;
    int m_linkColumn;
};
