#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

/// One root word of the titles.
struct Root
{
    QString word;           // as first seen
    int titles = 0;         // titles that contain it, each counted once
    int first = 0;          // 1-based place of the first title that contains it
    bool forbidden = false; // is, or contains, a word the advertising law forbids
};

/// The root words of a list of titles, strongest first: by titles, ties by first place.
struct RootTable
{
    QVector<Root> roots;
    int titleCount = 0;
    // Titles whose text holds a forbidden word.
    int forbiddenTitles = 0;
};

/// When two neighbouring pieces become one word: at least one is a single character, they stand
/// together in at least minTogether titles, and the single-character side stands without the
/// other in at most maxApartShare of that many titles.
struct JoinRule
{
    int minTogether = 3;
    double maxApartShare = 0.2;
    // Joined words grow no longer than this many characters.
    int maxLength = 6;
};

using Splitter = std::function<QStringList(const QString &text)>;
// Whether a build is to stop; asked between titles and between joining passes.
using Cancelled = std::function<bool()>;

/// True when piece is a word of a title: not punctuation, brackets or spaces, not a stop word,
/// not a lone digit.
bool isWordPiece(const QString &piece, const QStringList &stopWords);

/// Each title's word pieces, neighbours that are one word joined by rule. A piece that is no word
/// separates its neighbours.
QVector<QStringList> titleWords(const QVector<QStringList> &pieces, const QStringList &stopWords,
                                const JoinRule &rule = {});

/// The table of titles, split by split. Latin words are counted without regard to case.
RootTable buildRootTable(const QStringList &titles, const Splitter &split, const QStringList &stopWords,
                         const QStringList &forbiddenWords, const JoinRule &rule = {});
/// The same, asking cancelled between titles: none once it answers true, so a stopped build is never
/// taken for the table of all titles.
std::optional<RootTable> buildRootTable(const QStringList &titles, const Splitter &split, const QStringList &stopWords,
                                        const QStringList &forbiddenWords, const JoinRule &rule,
                                        const Cancelled &cancelled);

/// The forbidden words text holds, in the list's order (Latin letters compared without case).
QStringList forbiddenWordsIn(const QString &text, const QStringList &forbiddenWords);

Q_DECLARE_METATYPE(RootTable)
