#include "wholefile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
QString failureOf(const QFileDevice &file)
{
    // Qt gives a write that finds no room its own error, and the system's English text with it.
    if (file.error() == QFileDevice::ResourceError) {
        return QCoreApplication::translate("WholeFile", "磁盘已满");
    }
    return file.errorString();
}
} // namespace

std::optional<QString> commitWritten(QSaveFile &file)
{
    // What was written but is still buffered goes now, where its failure can be seen; the new
    // file then holds every byte that was accepted.
    const bool flushed = file.flush();
    if (!flushed || file.size() != file.pos()) {
        const QString why = flushed ? QCoreApplication::translate("WholeFile", "文件未写完整") : failureOf(file);
        file.cancelWriting();
        file.commit();
        return why;
    }
    if (!file.commit()) {
        return failureOf(file);
    }
    return std::nullopt;
}

std::optional<QByteArray> readRegularFile(const QString &path, qint64 maxBytes)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat status = {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > maxBytes) {
        ::close(fd);
        return std::nullopt;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
#else
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile() || info.size() > maxBytes) {
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
#endif
    // The file may grow after the look at its size: never more than the limit is read.
    QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > maxBytes) {
        return std::nullopt;
    }
    return bytes;
}
