#include "csvfile.h"

namespace {
bool startsLikeFormula(const QString &text)
{
    if (text.isEmpty()) {
        return false;
    }
    switch (text.front().unicode()) {
    case u'=':
    case u'+':
    case u'-':
    case u'@':
    case u'\t':
    case u'\r':
        return true;
    default:
        return false;
    }
}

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
    QString field = cell.shownText();
    if (cell.kind != ExportCell::Kind::Number && startsLikeFormula(field)) {
        field.prepend(u'\'');
    }
    return quoted(field);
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
