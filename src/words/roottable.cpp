#include "roottable.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {
int characterCount(const QString &text)
{
    int count = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate())) {
            ++count;
        }
    }
    return count;
}

bool isSeparatorOnly(const QString &piece)
{
    return std::all_of(piece.cbegin(), piece.cend(), [](QChar c) {
        return c.isSpace() || c.isPunct() || c.isSymbol() || c.category() == QChar::Other_Format;
    });
}

using Pair = QPair<QString, QString>;

// Titles (by index, ascending) that hold each word.
QHash<QString, QVector<int>> titlesHolding(const QVector<QStringList> &runs, const QVector<int> &titleOfRun)
{
    QHash<QString, QVector<int>> holding;
    for (int r = 0; r < runs.size(); ++r) {
        for (const QString &word : runs.at(r)) {
            QVector<int> &titles = holding[word];
            if (titles.isEmpty() || titles.constLast() != titleOfRun.at(r)) {
                titles.append(titleOfRun.at(r));
            }
        }
    }
    return holding;
}

// One pass of joining over runs of words (a run: the words between two separators of a title).
bool joinOnce(QVector<QStringList> &runs, const QVector<int> &titleOfRun, const JoinRule &rule)
{
    QHash<Pair, QVector<int>> together;
    for (int r = 0; r < runs.size(); ++r) {
        const QStringList &run = runs.at(r);
        for (int i = 0; i + 1 < run.size(); ++i) {
            const QString &a = run.at(i);
            const QString &b = run.at(i + 1);
            const int lengthA = characterCount(a);
            const int lengthB = characterCount(b);
            if ((lengthA == 1 || lengthB == 1) && lengthA + lengthB <= rule.maxLength) {
                QVector<int> &titles = together[{a, b}];
                if (titles.isEmpty() || titles.constLast() != titleOfRun.at(r)) {
                    titles.append(titleOfRun.at(r));
                }
            }
        }
    }
    const QHash<QString, QVector<int>> holding = titlesHolding(runs, titleOfRun);
    QSet<Pair> joins;
    for (auto it = together.cbegin(); it != together.cend(); ++it) {
        const int count = int(it.value().size());
        if (count < rule.minTogether) {
            continue;
        }
        const double allowedApart = rule.maxApartShare * count;
        const auto apart = [&](const QString &word) { return int(holding.value(word).size()) - count; };
        const bool singleA = characterCount(it.key().first) == 1;
        const bool singleB = characterCount(it.key().second) == 1;
        if ((singleA && apart(it.key().first) <= allowedApart) || (singleB && apart(it.key().second) <= allowedApart)) {
            joins.insert(it.key());
        }
    }
    if (joins.isEmpty()) {
        return false;
    }
    for (QStringList &run : runs) {
        QStringList joined;
        for (int i = 0; i < run.size(); ++i) {
            if (i + 1 < run.size() && joins.contains({run.at(i), run.at(i + 1)})) {
                joined.append(run.at(i) + run.at(i + 1));
                ++i;
            } else {
                joined.append(run.at(i));
            }
        }
        run = joined;
    }
    return true;
}
} // namespace

bool isWordPiece(const QString &piece, const QStringList &stopWords)
{
    const QString trimmed = piece.trimmed();
    if (trimmed.isEmpty() || isSeparatorOnly(trimmed)) {
        return false;
    }
    if (trimmed.size() == 1 && trimmed.at(0).isDigit()) {
        return false;
    }
    return !stopWords.contains(trimmed);
}

namespace {
// titleWords; none when cancelled between passes.
std::optional<QVector<QStringList>> joinedTitleWords(const QVector<QStringList> &pieces, const QStringList &stopWords,
                                                     const JoinRule &rule, const Cancelled &cancelled)
{
    // Runs of neighbouring words; only neighbours within a run may be joined.
    QVector<QStringList> runs;
    QVector<int> titleOfRun;
    for (int t = 0; t < pieces.size(); ++t) {
        QStringList run;
        for (const QString &piece : pieces.at(t)) {
            if (isWordPiece(piece, stopWords)) {
                run.append(piece.trimmed());
            } else if (!run.isEmpty()) {
                runs.append(run);
                titleOfRun.append(t);
                run.clear();
            }
        }
        if (!run.isEmpty()) {
            runs.append(run);
            titleOfRun.append(t);
        }
    }
    // Each pass may join a joined word again (吨+吨, then 吨吨+桶); a few passes reach every length.
    for (int pass = 0; pass < rule.maxLength; ++pass) {
        if (cancelled()) {
            return std::nullopt;
        }
        if (!joinOnce(runs, titleOfRun, rule)) {
            break;
        }
    }
    QVector<QStringList> words(pieces.size());
    for (int r = 0; r < runs.size(); ++r) {
        words[titleOfRun.at(r)] += runs.at(r);
    }
    return words;
}
} // namespace

QVector<QStringList> titleWords(const QVector<QStringList> &pieces, const QStringList &stopWords, const JoinRule &rule)
{
    return *joinedTitleWords(pieces, stopWords, rule, [] { return false; });
}

QStringList forbiddenWordsIn(const QString &text, const QStringList &forbiddenWords)
{
    QStringList found;
    for (const QString &word : forbiddenWords) {
        if (text.contains(word, Qt::CaseInsensitive)) {
            found.append(word);
        }
    }
    return found;
}

RootTable buildRootTable(const QStringList &titles, const Splitter &split, const QStringList &stopWords,
                         const QStringList &forbiddenWords, const JoinRule &rule)
{
    return *buildRootTable(titles, split, stopWords, forbiddenWords, rule, [] { return false; });
}

std::optional<RootTable> buildRootTable(const QStringList &titles, const Splitter &split, const QStringList &stopWords,
                                        const QStringList &forbiddenWords, const JoinRule &rule,
                                        const Cancelled &cancelled)
{
    QVector<QStringList> pieces;
    pieces.reserve(titles.size());
    for (const QString &title : titles) {
        if (cancelled()) {
            return std::nullopt;
        }
        pieces.append(split(title));
    }
    const std::optional<QVector<QStringList>> joined = joinedTitleWords(pieces, stopWords, rule, cancelled);
    if (!joined) {
        return std::nullopt;
    }
    const QVector<QStringList> &words = *joined;

    RootTable table;
    table.titleCount = int(titles.size());
    QHash<QString, int> rowOf;
    for (int t = 0; t < words.size(); ++t) {
        if (cancelled()) {
            return std::nullopt;
        }
        QSet<QString> seen;
        for (const QString &word : words.at(t)) {
            const QString key = word.toCaseFolded();
            if (seen.contains(key)) {
                continue;
            }
            seen.insert(key);
            const auto row = rowOf.constFind(key);
            if (row == rowOf.constEnd()) {
                rowOf.insert(key, int(table.roots.size()));
                table.roots.append(Root{word, 1, t + 1, !forbiddenWordsIn(word, forbiddenWords).isEmpty()});
            } else {
                ++table.roots[*row].titles;
            }
        }
        if (!forbiddenWordsIn(titles.at(t), forbiddenWords).isEmpty()) {
            ++table.forbiddenTitles;
        }
    }
    // Rows were made in order of first place, so a stable sort by titles keeps ties in that order.
    std::stable_sort(table.roots.begin(), table.roots.end(),
                     [](const Root &a, const Root &b) { return a.titles > b.titles; });
    return table;
}
