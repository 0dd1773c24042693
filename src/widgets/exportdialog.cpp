/*
 * A save dialog that writes the export itself once a path is accepted. The selected filter decides
 * the format throughout: changing it runs handleFilterSelected, which keeps suffix and offered
 * name in step, and accepting a file runs save, which either emits saved or shows a warning.
 */
#include "exportdialog.h"

#include "exportname.h"
#include "product.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

const QString ExportDialog::XlsxFilter = QStringLiteral("Excel 工作簿 (*.xlsx)");
const QString ExportDialog::CsvFilter = QStringLiteral("CSV UTF-8 (*.csv)");

ExportDialog::ExportDialog(const ExportWorkbook &workbook, const QString &pageSheet, const QString &keyword,
                           const QDateTime &started, QWidget *parent)
    : QFileDialog(parent), m_workbook(workbook), m_pageSheet(pageSheet), m_keyword(keyword), m_started(started)
{
    setObjectName(QStringLiteral("exportFileDialog"));
    // The dialog deletes itself once closed, so it must be created with new and not be used
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the documents folder is unknown or does not exist.
    setDirectory(QFileInfo(documents).isDir() ? documents : QDir::homePath());
    setNameFilters({XlsxFilter, CsvFilter});
    selectNameFilter(XlsxFilter);
    setDefaultSuffix(exportSuffix(ExportFormat::Xlsx));
    selectFile(offeredName(ExportFormat::Xlsx));
    connect(this, &QFileDialog::filterSelected, this, &ExportDialog::handleFilterSelected);
    connect(this, &QFileDialog::fileSelected, this, &ExportDialog::save);
}

ExportFormat ExportDialog::chosenFormat() const
{
    // Whatever is not the CSV filter counts as Excel, matching the filter selected at the start.
    return selectedNameFilter() == CsvFilter ? ExportFormat::Csv : ExportFormat::Xlsx;
}

void ExportDialog::openIn(const QString &folder)
{
    // A folder that no longer exists leaves the current one in place. Otherwise the offered name
    // replaces whatever is in the name field, so call this before the user types.
    if (QFileInfo(folder).isDir()) {
        setDirectory(folder);
        selectFile(offeredName(chosenFormat()));
    }
}

QString ExportDialog::offeredName(ExportFormat format) const
{
    return suggestedExportName(m_keyword, m_pageSheet, m_started, format);
}

void ExportDialog::handleFilterSelected(const QString &filter)
{
    const ExportFormat format = filter == CsvFilter ? ExportFormat::Csv : ExportFormat::Xlsx;
    const ExportFormat other = format == ExportFormat::Csv ? ExportFormat::Xlsx : ExportFormat::Csv;
    // The suffix follows the type, so the dialog's overwrite question is asked of the final name.
    setDefaultSuffix(exportSuffix(format));
    // The name offered follows too, unless the user wrote one of his own. (The dialog may have
    // changed the suffix of the name already.)
    const QStringList chosen = selectedFiles();
    // Base names are compared without folder and last suffix, so an untouched offer is recognised
    // whichever suffix it has by now: "shoes.xlsx" and "shoes.csv" both give "shoes". An empty
    // field gets the new offer too.
    if (chosen.isEmpty() ||
        QFileInfo(chosen.constFirst()).completeBaseName() == QFileInfo(offeredName(other)).completeBaseName()) {
        selectFile(offeredName(format));
    }
}

void ExportDialog::save(const QString &path)
{
    // The format comes from the filter; the suffix of path is not looked at here. An empty result
    // means success.
    const std::optional<QString> failure = saveExport(m_workbook, chosenFormat(), m_pageSheet, path);
    if (!failure) {
        emit saved(path);
        return;
    }
    // Shown over the window, as the dialog closes.
    auto *box = new QMessageBox(QMessageBox::Warning, SoftName, exportFailureText(path, *failure), QMessageBox::Ok,
                                parentWidget());
    box->setObjectName(QStringLiteral("exportFailureMessageBox"));
    // open() returns at once, so the box has to outlive this function and dispose of itself when
    // closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
