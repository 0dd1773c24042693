#pragma once

#include "exportsave.h"
#include "exporttable.h"

#include <QDateTime>
#include <QFileDialog>

// Asks where to save a copy of the tables, in the Documents folder, as an Excel workbook of all
// sheets or as CSV of the page's own sheet; the chosen type decides, and the suffix and the name
// offered follow it. Saves when accepted and says why when it could not. Deletes itself when done.
class ExportDialog final : public QFileDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExportDialog)

public:
    static const QString XlsxFilter;
    static const QString CsvFilter;

    // pageSheet is the sheet of the page asked from, the one a CSV holds; keyword and started name
    // the search for the file names offered.
    ExportDialog(const ExportWorkbook &workbook, const QString &pageSheet, const QString &keyword,
                 const QDateTime &started, QWidget *parent);

    ExportFormat chosenFormat() const;
    // Opens in folder (the one the last file went to) instead of Documents, offering the same name.
    void openIn(const QString &folder);

signals:
    // The file was written (tests and benchmarks).
    void saved(const QString &path);

private:
    void handleFilterSelected(const QString &filter);
    void save(const QString &path);
    QString offeredName(ExportFormat format) const;

    const ExportWorkbook m_workbook;
    const QString m_pageSheet;
    const QString m_keyword;
    const QDateTime m_started;
};
