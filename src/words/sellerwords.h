#pragma once

#include <QString>
#include <QStringList>

/// The seller's own words: words split whole and shown as roots (a brand, a model), and words that
/// are no roots to the seller. Kept in a file only when the seller asks.
struct SellerWords
{
    QStringList own;
    QStringList notRoots;

    bool isEmpty() const { return own.isEmpty() && notRoots.isEmpty(); }
    bool operator==(const SellerWords &other) const { return own == other.own && notRoots == other.notRoots; }
    bool operator!=(const SellerWords &other) const { return !(*this == other); }
    /// Adds word to own (and takes it out of notRoots); false when it is blank or already there.
    bool addOwn(const QString &word);
    /// Adds word to notRoots (and takes it out of own); false when it is blank or already there.
    bool addNotRoot(const QString &word);
};

/// Where the words are kept: a folder of Korvela's own data, beside the kept login's, not in it.
QString defaultSellerWordsFile();

/// The kept words; none when there is no file or it cannot be read.
SellerWords readSellerWords(const QString &path);
/// Writes words whole or not at all, in a folder only its user may open; false, with why, on failure.
bool writeSellerWords(const QString &path, const SellerWords &words, QString *problem);
/// Removes the file; true when no file is left.
bool removeSellerWords(const QString &path);
