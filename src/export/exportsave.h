#pragma once

#include "exporttable.h"

#include <QString>

#include <functional>
#include <optional>

class QSaveFile;

/// Runs between the file's last byte and its commit; tests make the commit fail through it.
using BeforeCommit = std::function<void(QSaveFile &file)>;

/// Room wanted for a file of bytes: several times as much, as the workbook's temporary files and
/// its packing come on top of its text.
constexpr int RoomFactor = 4;

/// Saves the workbook at target, as .xlsx with all its sheets (fitted to Excel's cells) or as CSV
/// with the sheet named csvSheet, texts whole. The file is made in a private temporary folder,
/// then copied to target through a QSaveFile: an earlier file of that name stays as it was unless
/// the whole file is written, and the temporary folder goes on every path. The library does not
/// check the writes of its own temporary files, so both places are first checked for room.
/// Returns the reason of a failure, or nothing.
std::optional<QString> saveExport(const ExportWorkbook &workbook, ExportFormat format, const QString &csvSheet,
                                  const QString &target, const BeforeCommit &beforeCommit = {});

/// The bytes the workbook's cells take as text, a rough measure of the file.
qint64 expectedExportBytes(const ExportWorkbook &workbook);

/// What the user is told when saving at path failed for reason.
QString exportFailureText(const QString &path, const QString &reason);
