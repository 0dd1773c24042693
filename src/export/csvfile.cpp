#include "csvfile.h"

#include "formulaguard.h"

namespace {
QString quoted(const QString &field)
{
    if (!field.contains(u'"') && !field.contains(u',') && !field.contains(u'\n') && !field.contains(u'\r')) {
        return field;
    }
    QString doubled = field;
    doubled.replace(QLatin1String("\""), QLatin1String("\"\""));
    return u'"' + doubled + u'"';
}

QByteArray csvRow(const QStringList &fields)
{
    return fields.join(u',').toUtf8() + "\r\n";
}
} // namespace

QString csvField(const ExportCell &cell)
{
    return quoted(cell.kind == ExportCell::Kind::Number ? cell.shownText() : guardedAgainstFormula(cell.text));
}

QByteArray csvBytes(const ExportSheet &sheet)
{
    QByteArray bytes("\xEF\xBB\xBF");
    QStringList header;
    for (const QString &name : sheet.header) {
        header.append(csvField(ExportCell::textCell(name)));
    }
    bytes += csvRow(header);
    for (const QVector<ExportCell> &row : sheet.rows) {
        QStringList fields;
        for (const ExportCell &cell : row) {
            fields.append(csvField(cell));
        }
        bytes += csvRow(fields);
    }
    return bytes;
}
