#pragma once

#include <QString>
#include <QStringList>

#include <memory>

/// Chinese word splitting over friso's dictionary: complex mode, no synonyms, no secondary
/// splitting of Latin words. Owns friso's handle. The splitting the root table had first, kept to
/// measure the one it has now against. Splitting writes into the dictionary's shared
/// entries, so calls from several threads take turns.
class FrisoSplitter
{
public:
    /// Where Debian's friso-dict keeps its UTF-8 dictionary.
    static QString defaultDictionaryDir();

    /// Loads the dictionary in dictionaryDir (the folder of its friso.lex.ini) and adds extraWords;
    /// none when the dictionary is not there.
    static std::unique_ptr<FrisoSplitter> load(const QString &dictionaryDir, const QStringList &extraWords);

    ~FrisoSplitter();
    FrisoSplitter(const FrisoSplitter &) = delete;
    FrisoSplitter &operator=(const FrisoSplitter &) = delete;

    /// The pieces of text in order, each as it stands in text (Latin words keep their letter case),
    /// punctuation and spaces included as pieces of their own.
    QStringList split(const QString &text) const;

private:
    struct Handle;
    explicit FrisoSplitter(std::unique_ptr<Handle> handle);

    std::unique_ptr<Handle> m_handle;
};
