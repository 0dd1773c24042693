/*
 * Keeps a seller's two word lists in a UTF-8 text file, one marked word a line. Reading feeds each
 * marked line through addOwn or addNotRoot, so blanks and repeats drop out under the same rules as
 * for any added word. Writing closes the folder to other users, then replaces the file in one
 * step.
 */
#include "sellerwords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
// One word a line: "+" before the seller's own, "-" before a word that is no root.
constexpr char16_t OwnMark = u'+';
constexpr char16_t NotRootMark = u'-';

bool addTo(QStringList &to, QStringList &from, const QString &word)
{
    const QString trimmed = word.trimmed();
    if (trimmed.isEmpty() || to.contains(trimmed, Qt::CaseInsensitive)) {
        return false;
    }
    // Reached only for an accepted word, so a blank or a repeat leaves both lists as they were.
    from.removeAll(trimmed);
    to.append(trimmed);
    return true;
}
} // namespace

bool SellerWords::addOwn(const QString &word)
{
    return addTo(own, notRoots, word);
}

bool SellerWords::addNotRoot(const QString &word)
{
    return addTo(notRoots, own, word);
}

QString defaultSellerWordsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/words/mywords.txt");
}

SellerWords readSellerWords(const QString &path)
{
    QFile file(path);
    SellerWords words;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return words;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    // Order matters: "+茶" followed by "-茶" leaves 茶 in notRoots alone. A line with neither mark is
    // skipped.
    for (const QString &line : lines) {
        if (line.startsWith(OwnMark)) {
            words.addOwn(line.mid(1));
        } else if (line.startsWith(NotRootMark)) {
            words.addNotRoot(line.mid(1));
        }
    }
    return words;
}

bool writeSellerWords(const QString &path, const SellerWords &words, QString *problem)
{
    const QString folder = QFileInfo(path).absolutePath();
    // A folder needs the execute bit to be entered; read and write alone would shut its owner out
    // too.
    constexpr QFileDevice::Permissions OwnerOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        *problem = QStringLiteral("无法创建 %1").arg(folder);
        return false;
    }
    // The seller's words say what the seller sells: for the seller's eyes only.
    if (!QFile::setPermissions(folder, OwnerOnly)) {
        *problem = QStringLiteral("无法设置 %1 的权限").arg(folder);
        return false;
    }
    QByteArray text;
    for (const QString &word : words.own) {
        text += (QString(OwnMark) + word + u'\n').toUtf8();
    }
    for (const QString &word : words.notRoots) {
        text += (QString(NotRootMark) + word + u'\n').toUtf8();
    }
    // QSaveFile writes a temporary file that replaces path only at commit: an earlier failure
    // leaves the old file intact, and permissions set beforehand arrive with the new one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || !file.commit()) {
        *problem = file.errorString();
        return false;
    }
    return true;
}

bool removeSellerWords(const QString &path)
{
    // No file is success; QFile::remove alone would answer false.
    return !QFileInfo::exists(path) || QFile::remove(path);
}
