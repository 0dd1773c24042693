#pragma once

// Runs a suite with HOME and the XDG folders pointed at empty folders of its own, and fails it when
// anything is left in them afterwards. The session's runtime folder may keep dconf's state, which
// every GTK program of the session shares there and which goes with the session.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>

namespace EmptyHome {
inline const char *const Folders[] = {"HOME",          "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                      "XDG_DATA_HOME", "XDG_STATE_HOME",  "XDG_RUNTIME_DIR"};

inline QStringList writtenUnder(const QString &root)
{
    QStringList found;
    const QString dconf = QDir(root).filePath(QStringLiteral("XDG_RUNTIME_DIR/dconf"));
    for (const char *name : Folders) {
        QDirIterator it(QDir(root).filePath(QString::fromLatin1(name)),
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path != dconf && !path.startsWith(dconf + u'/')) {
                found.append(path);
            }
        }
    }
    return found;
}

// run(root) runs the suite, the folders set up under root; its result, or 1 when anything was left
// that left(root, written) does not leave out.
inline int run(const std::function<int(const QString &root)> &suite,
               const std::function<QStringList(const QString &root, const QStringList &written)> &left = {})
{
    QTemporaryDir root;
    if (!root.isValid()) {
        return 2;
    }
    for (const char *name : Folders) {
        const QString path = root.filePath(QString::fromLatin1(name));
        QDir().mkpath(path);
        // As the session's own folders are: the runtime folder is refused otherwise.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(name, QFile::encodeName(path));
    }
    const int result = suite(root.path());
    const QStringList written = left ? left(root.path(), writtenUnder(root.path())) : writtenUnder(root.path());
    if (!written.isEmpty()) {
        std::fprintf(stderr, "FAIL: left behind: %s\n", qPrintable(written.join(u' ')));
        return 1;
    }
    return result;
}
} // namespace EmptyHome
