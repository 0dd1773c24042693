#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QSaveFile;

/// Commits file only when every byte written to it is in the new file; otherwise cancels it, so the
/// file at its name stays as it was. QSaveFile::commit() alone reports success when the last write
/// of its buffer fails (Qt 6.4), which puts an empty or cut file in place of a whole one. Returns the
/// reason of a failure: "磁盘已满" for a full disk, the system's text otherwise.
std::optional<QString> commitWritten(QSaveFile &file);

/// The whole content of the regular file at path, of at most maxBytes; nothing when path names a
/// link, a pipe, a device, a folder or a larger file, or cannot be read. Neither follows a link at
/// path nor waits for a writer to a pipe.
std::optional<QByteArray> readRegularFile(const QString &path, qint64 maxBytes);
