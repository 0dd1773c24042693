#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

/// The two kinds of file: a workbook of all sheets, or one sheet as CSV.
enum class ExportFormat { Xlsx, Csv };

/// One cell of an exported table. A number carries its spreadsheet format ("0.00", "0%", or
/// empty for the general one); a link is an address that may become a hyperlink.
struct ExportCell
{
    enum class Kind { Empty, Text, Number, Link };

    Kind kind = Kind::Empty;
    QString text;
    double number = 0;
    QString numberFormat;

    static ExportCell empty() { return {}; }
    static ExportCell textCell(const QString &text) { return {Kind::Text, text, 0, {}}; }
    static ExportCell numberCell(double number, const QString &format = {})
    {
        return {Kind::Number, {}, number, format};
    }
    static ExportCell linkCell(const QString &address) { return {Kind::Link, address, 0, {}}; }

    /// The cell as a spreadsheet shows it: a number in its format ("129.00", "43%"), else its text.
    QString shownText() const;
};

/// A table as it goes into a file: its sheet name, the header row, then the rows.
struct ExportSheet
{
    QString name;
    QStringList header;
    QVector<QVector<ExportCell>> rows;
};

/// The sheets of one workbook, in order.
struct ExportWorkbook
{
    QVector<ExportSheet> sheets;

    /// The sheet of that name, or nullptr.
    const ExportSheet *sheet(const QString &name) const;
};
