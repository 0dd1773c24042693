#include "exportsave.h"

#include "csvfile.h"
#include "exportname.h"
#include "exportsheets.h"
#include "xlsxfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

namespace {
// The XML around each cell of a workbook, roughly.
constexpr qint64 CellOverheadBytes = 64;
constexpr qint64 CopyChunkBytes = 64 * 1024;

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Whether the folder holding path has room for bytes; a folder that cannot be asked is left to the
// write that follows, which names its own failure.
bool hasRoom(const QString &folder, qint64 bytes)
{
    const QStorageInfo storage(folder);
    return !storage.isValid() || storage.bytesAvailable() < 0 || storage.bytesAvailable() >= bytes;
}

std::optional<QString> writeCsv(const ExportWorkbook &workbook, const QString &sheetName, const QString &path)
{
    const ExportSheet *sheet = workbook.sheet(sheetName);
    if (!sheet) {
        return systemReason(EINVAL);
    }
    const QByteArray bytes = csvBytes(*sheet);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        return file.errorString();
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        return file.errorString();
    }
    return std::nullopt;
}

std::optional<QString> copyInto(const QString &made, const QString &target, const BeforeCommit &beforeCommit)
{
    QFile source(made);
    if (!source.open(QIODevice::ReadOnly)) {
        return source.errorString();
    }
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    qint64 written = 0;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(CopyChunkBytes);
        if (source.error() != QFileDevice::NoError) {
            return source.errorString();
        }
        if (file.write(chunk) != chunk.size()) {
            return file.errorString();
        }
        written += chunk.size();
    }
    if (beforeCommit) {
        beforeCommit(file);
    }
    // Qt 6.4's commit reports success when the flush of the buffered rest fails (a full disk) and
    // puts the short file in place of the earlier one: the rest goes out, and is counted, first.
    if (!file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (file.size() != written) {
        file.cancelWriting();
        return systemReason(ENOSPC);
    }
    if (!file.commit()) {
        return file.errorString();
    }
    return std::nullopt;
}
} // namespace

qint64 expectedExportBytes(const ExportWorkbook &workbook)
{
    qint64 bytes = 0;
    for (const ExportSheet &sheet : workbook.sheets) {
        for (const QString &name : sheet.header) {
            bytes += name.size() * 3 + CellOverheadBytes;
        }
        for (const QVector<ExportCell> &row : sheet.rows) {
            for (const ExportCell &cell : row) {
                // UTF-16 units to at most three UTF-8 bytes each.
                bytes += cell.text.size() * 3 + CellOverheadBytes;
            }
        }
    }
    return bytes;
}

std::optional<QString> saveExport(const ExportWorkbook &workbook, ExportFormat format, const QString &csvSheet,
                                  const QString &target, const BeforeCommit &beforeCommit)
{
    QTemporaryDir temp;
    if (!temp.isValid()) {
        return temp.errorString();
    }
    const qint64 room = RoomFactor * expectedExportBytes(workbook);
    if (!hasRoom(temp.path(), room) || !hasRoom(QFileInfo(target).absolutePath(), room)) {
        return systemReason(ENOSPC);
    }
    const QString made = temp.filePath(QStringLiteral("export.") + exportSuffix(format));
    const std::optional<QString> failure = format == ExportFormat::Xlsx
                                               ? writeXlsx(fittedToExcel(workbook), made, temp.path())
                                               : writeCsv(workbook, csvSheet, made);
    if (failure) {
        return failure;
    }
    return copyInto(made, target, beforeCommit);
}

QString exportFailureText(const QString &path, const QString &reason)
{
    return QCoreApplication::translate("Export", "无法保存文件 %1：\n%2").arg(QDir::toNativeSeparators(path), reason);
}
