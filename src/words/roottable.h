#pragma once

#include <QHash>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

/// One root word of the titles.
struct Root
{
    QString word;              // as first seen
    int titles = 0;            // titles that contain it, each counted once
    int first = 0;             // 1-based place of the first title that contains it
    bool forbidden = false;    // is, or contains, a word the advertising law forbids or a medical claim
    QVector<int> titleIndexes; // 0-based places of the titles counted in titles, in order
    bool sellers = false;      // one of the seller's own words
};

using Splitter = std::function<QStringList(const QString &text)>;
// Two neighbouring words (as keys) that were joined into one.
using WordPair = QPair<QString, QString>;
struct JoinCount
{
    int together = 0; // titles where they stand together
    int apart = 0;    // titles where one of them stands without the other
};
using Joins = QHash<WordPair, JoinCount>;

/// The root words of a list of titles, strongest first: by titles; ties the words some title writes
/// whole before those only ever part of longer words, then by first place.
struct RootTable
{
    QVector<Root> roots;
    int titleCount = 0;
    // Titles whose text holds a forbidden word.
    int forbiddenTitles = 0;
    // How the titles were split and joined, pass by pass, so another title can be split the same way.
    Splitter split;
    QVector<Joins> joins;
};

/// The word lists the rules read (the program's own: wordRules() in wordlists.h). Latin letters
/// and full-width forms are compared as their half-width lower case.
struct WordRules
{
    QStringList stopWords;    // no words: they separate their neighbours (的, 和)
    QStringList quietWords;   // words of no meaning to a seller: joined, never shown (可, 带)
    QStringList singleRoots;  // the one-character words shown as roots (男, 茶)
    QStringList productWords; // those beginning with a Latin letter or digit are put together (V领)
    QStringList forbidden;    // words the advertising law forbids; Chinese numbers also as digits
    QStringList claims;       // medical claims, marked as forbidden words are
    QStringList allowed;      // innocent words holding a forbidden word's text (万能胶)
    QStringList heads;        // one-character heads and suffixes that make a word with the one before (老板+椅)
    QStringList leads;        // one-character leads that make a word with the one after (不+脱色)
    QStringList sellerWords;  // the seller's own: split whole wherever they stand, never joined
    QStringList notRoots;     // words the seller says are no roots: no rows
};

/// When two neighbouring pieces become one word: they stand together in enough titles (togetherIn),
/// and either one is a single character that stands without the other in at most maxApartShare of
/// that many of the titles whose text holds the other, or both are words of two characters the
/// category lists do not know, not both ending in a head (茶壶 茶杯), and one of them stands without
/// the other in at most maxApartShare of the titles that hold it (多肉 + 植物: 多肉植物, both still
/// rows; 功夫 + 茶具 in 4 of 功夫's 5 titles: 功夫茶具). Two characters
/// that are no word of their own each join in at least minTogether titles whatever the list's
/// size: a word the dictionary lacks (褙子) is seldom in many. Where two joins overlap, the one
/// seen together in more titles is made, then the shorter, then the one whose words stand apart less.
struct JoinRule
{
    int minTogether = 2;
    // Of a list's titles: a pair seen in 2 of 10 titles is a word, in 2 of 480 a chance.
    double minTogetherShare = 0.02;
    double maxApartShare = 0.2;
    // Joined words grow no longer than this many characters.
    int maxLength = 6;

    /// The titles a pair must stand together in, of a list of titleCount titles.
    int togetherIn(int titleCount) const;
};

/// Longer than any word a title holds, in UTF-16 units: a piece longer (a run of letters, say) is
/// one word that holds no others, as finding the words inside a piece costs the cube of its length.
constexpr int LongestHoldingWord = 32;

// Whether a build is to stop; asked between titles and between joining passes.
using Cancelled = std::function<bool()>;

/// A text's key: full-width forms as half-width, letters case-folded.
QString wordKey(const QString &text);

/// Each title's words: numbers with their units, product words that begin with Latin letters or
/// digits, and neighbours that are one word joined by rule. A piece that is no word (punctuation,
/// symbols, emoji, spaces, a stop word, a lone digit) separates its neighbours; a number, a year,
/// 男 and 女 join no neighbour.
QVector<QStringList> titleWords(const QVector<QStringList> &pieces, const WordRules &rules, const JoinRule &rule = {});

/// The table of titles, split by split. Words are counted by key, and also in the titles where a
/// longer word holds them.
RootTable buildRootTable(const QStringList &titles, const Splitter &split, const WordRules &rules,
                         const JoinRule &rule = {});
/// The same, asking cancelled between titles: none once it answers true, so a stopped build is never
/// taken for the table of all titles.
std::optional<RootTable> buildRootTable(const QStringList &titles, const Splitter &split, const WordRules &rules,
                                        const JoinRule &rule, const Cancelled &cancelled);

/// The words of text as table splits and joins its titles, and every row of table that one of
/// them holds inside it, a row of one character too (保温杯 holds 杯); each once.
QStringList wordsAsIn(const RootTable &table, const QString &text, const WordRules &rules);

/// The forbidden words and claims text holds, each as it stands in text, in order of place; none
/// inside an allowed word.
QStringList forbiddenWordsIn(const QString &text, const WordRules &rules);

Q_DECLARE_METATYPE(RootTable)
