/*
 * Turns a cell into the text a spreadsheet shows for it, and finds a sheet in a workbook by its
 * name; the xlsx writer measures that text for its column widths.
 */
#include "exporttable.h"

#include <cmath>

QString ExportCell::shownText() const
{
    if (kind != Kind::Number) {
        return text;
    }
    if (numberFormat == QLatin1String("0.00")) {
        return QString::number(number, 'f', 2);
    }
    if (numberFormat == QLatin1String("0%")) {
        // 0.434 becomes 43.4, rounds to 43 and reads "43%".
        return QString::number(std::round(number * 100), 'f', 0) + u'%';
    }
    // Whole numbers without a fraction, others as short as they stay exact.
    return QString::number(number, 'g', 15);
}

const ExportSheet *ExportWorkbook::sheet(const QString &name) const
{
    for (const ExportSheet &candidate : sheets) {
        if (candidate.name == name) {
            return &candidate;
        }
    }
    return nullptr;
}
