#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

// A workbook as a spreadsheet program reads it: openpyxl, run by Debian's own python3, gives each
// sheet with its name, "frozen" cell, "filter" range, column "widths" and "rows" of cells (value,
// type, format, bold, link). Empty when it could not be read, with the reason on the log.
inline QJsonArray readXlsxBack(const QString &path)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(KORVELA_SUPPORT "/readxlsx.py"), path});
    if (!python.waitForFinished(30000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        qWarning("reading %s back failed (is python3-openpyxl installed?): %s", qPrintable(path),
                 python.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

inline QJsonObject sheetNamed(const QJsonArray &sheets, const QString &name)
{
    for (const QJsonValue &sheet : sheets) {
        if (sheet[QLatin1String("name")].toString() == name) {
            return sheet.toObject();
        }
    }
    return {};
}

inline QJsonObject cellAt(const QJsonObject &sheet, int row, int column)
{
    return sheet[QLatin1String("rows")][row][column].toObject();
}
