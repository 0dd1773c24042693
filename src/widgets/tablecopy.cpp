/*
 * Puts a table view's rows on the clipboard as tab-separated text and as HTML. Both forms read the
 * view's model at the time of the call and pass each body cell through pastedText, so their
 * contents agree. Ctrl+C arrives through an event filter on the view and copies the selection as
 * text alone, while a copy of the whole table goes through allRows and copyRows, which offers both
 * forms at once. Row numbers are the model's own, written in the order the caller lists them.
 */
#include "tablecopy.h"

#include "formulaguard.h"

#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMimeData>
#include <QTableView>

#include <algorithm>

namespace {
// A cell as it is pasted: numbers as they are; text guarded as in a CSV file, and on one line with
// no tab in it, as a tab or a line break would start another cell, unguarded.
QString pastedText(const QModelIndex &index)
{
    const QVariant value = index.data();
    if (value.typeId() != QMetaType::QString) {
        return value.toString();
    }
    QString text = guardedAgainstFormula(value.toString());
    // Characters are replaced one for one, so a CR LF pair between two words becomes two spaces.
    for (QChar &c : text) {
        if (c == u'\t' || c == u'\r' || c == u'\n') {
            c = u' ';
        }
    }
    return text;
}
} // namespace

TableCopier::TableCopier(QTableView *view, int linkColumn) : QObject(view), m_view(view), m_linkColumn(linkColumn)
{
    m_view->installEventFilter(this);
}

QString TableCopier::rowsAsText(const QList<int> &rows, bool withHeader) const
{
    const QAbstractItemModel *model = m_view->model();
    QStringList lines;
    const int columns = model->columnCount();
    if (withHeader) {
        QStringList header;
        for (int c = 0; c < columns; ++c) {
            header.append(model->headerData(c, Qt::Horizontal).toString());
        }
        lines.append(header.join(u'\t'));
    }
    for (const int row : rows) {
        QStringList cells;
        for (int c = 0; c < columns; ++c) {
            cells.append(pastedText(model->index(row, c)));
        }
        lines.append(cells.join(u'\t'));
    }
    // The last line ends in a break too; an empty row list without a header therefore gives a
    // single line break, not an empty string.
    return lines.join(u'\n') + u'\n';
}

QString TableCopier::tableAsHtml() const
{
    return rowsAsHtml(allRows());
}

QString TableCopier::rowsAsHtml(const QList<int> &rows) const
{
    const QAbstractItemModel *model = m_view->model();
    // Without the charset a spreadsheet may read the Chinese as its own locale's code page.
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><table><tr>");
    const int columns = model->columnCount();
    for (int c = 0; c < columns; ++c) {
        html += QStringLiteral("<th>") + model->headerData(c, Qt::Horizontal).toString().toHtmlEscaped() +
                QStringLiteral("</th>");
    }
    html += QStringLiteral("</tr>");
    for (const int r : rows) {
        html += QStringLiteral("<tr>");
        for (int c = 0; c < columns; ++c) {
            // Escaping comes last and covers double quotes, so a quote in the cell does not end
            // the href attribute below.
            const QString text = pastedText(model->index(r, c)).toHtmlEscaped();
            html += QStringLiteral("<td>");
            html += c == m_linkColumn && !text.isEmpty() ? QStringLiteral("<a href=\"%1\">%1</a>").arg(text) : text;
            html += QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table></body></html>");
}

void TableCopier::copySelection() const
{
    QList<int> rows;
    // selectedRows() lists just the rows selected in every column, in no promised order, hence the
    // sort below; with none, the clipboard keeps what it had.
    const QModelIndexList selected = m_view->selectionModel()->selectedRows();
    for (const QModelIndex &index : selected) {
        rows.append(index.row());
    }
    if (rows.isEmpty()) {
        return;
    }
    std::sort(rows.begin(), rows.end());
    QApplication::clipboard()->setText(rowsAsText(rows, false));
}

void TableCopier::copyAll() const
{
    copyRows(allRows());
}

void TableCopier::copyRows(const QList<int> &rows) const
{
    auto *data = new QMimeData;
    data->setText(rowsAsText(rows, true));
    data->setHtml(rowsAsHtml(rows));
    // The clipboard takes ownership of data, so it must not be deleted here.
    QApplication::clipboard()->setMimeData(data);
}

QList<int> TableCopier::allRows() const
{
    QList<int> rows;
    for (int r = 0; r < m_view->model()->rowCount(); ++r) {
        rows.append(r);
    }
    return rows;
}

bool TableCopier::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
        copySelection();
        // Ends the event here; the view's own handling of Ctrl+C would otherwise replace the
        // clipboard with the current cell's text.
        return true;
    }
    return QObject::eventFilter(watched, event);
}
