#include "wordsplitter.h"

#include "foldedtext.h"

#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <string>

Q_LOGGING_CATEGORY(lcDictionary, "korvela.words.dictionary", QtWarningMsg)

namespace {
// Kept inside Latin and number pieces: 100%, 2.5, 7+1, 3-4.
constexpr char16_t KeptPunctuation[] = u"%.+-#&@";
// What the model gives a character it never saw, or a step it never takes.
constexpr double Never = -3.14e100;
enum State { Begin, Middle, End, Single, StateCount };
// How much more an added word weighs than the dictionary's cut of it, so it holds against a
// neighbour's pull too.
constexpr double ExtraWordMargin = 10.0;

bool isHan(char16_t c)
{
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF);
}

bool isLatinOrDigit(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

bool isKeptPunctuation(char16_t c)
{
    return std::char_traits<char16_t>::find(KeptPunctuation, std::size(KeptPunctuation) - 1, c) != nullptr;
}

int stateOf(QChar letter)
{
    switch (letter.unicode()) {
    case u'B':
        return Begin;
    case u'M':
        return Middle;
    case u'E':
        return End;
    default:
        return Single;
    }
}

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

// The model's tables are Python literals: {'B': -0.26, …}, {'B': {'E': -0.51, …}, …} and
// {'B': {'\u4e00': -3.65, …}, …}. Each key and number is read in order; a key followed by '{'
// opens the table of that state.
bool readModelTable(const QString &path, const std::function<void(int outer, QStringView key, double value)> &take)
{
    const QString text = readText(path);
    if (text.isEmpty()) {
        return false;
    }
    static const QRegularExpression entry(QStringLiteral(R"('(\\u[0-9a-fA-F]{4}|[^'\\]+)'\s*:\s*(\{|[-+0-9.eE]+))"));
    int outer = -1;
    QString key;
    for (auto it = entry.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        key = match.captured(1);
        if (key.startsWith(QStringLiteral("\\u"))) {
            key = QChar(char16_t(key.mid(2).toUShort(nullptr, 16)));
        }
        if (match.capturedView(2) == u"{") {
            outer = stateOf(key.at(0));
            continue;
        }
        take(outer, key, match.captured(2).toDouble());
    }
    return true;
}
} // namespace

QString WordSplitter::defaultDictionaryDir()
{
    return QStringLiteral("/usr/lib/python3/dist-packages/jieba");
}

std::unique_ptr<WordSplitter> WordSplitter::load(const QString &dictionaryDir, const QStringList &extraWords)
{
    const QString path = dictionaryDir + QStringLiteral("/dict.txt");
    const QString text = readText(path);
    if (text.isEmpty()) {
        return nullptr;
    }
    std::unique_ptr<WordSplitter> splitter(new WordSplitter);
    // The words alone, in lookup form, one after another; the table looks into them once all are in.
    QString words;
    words.reserve(text.size() / 2);
    struct Entry
    {
        qsizetype at;
        qsizetype size;
        double frequency;
    };
    QVector<Entry> entries;
    entries.reserve(text.count(u'\n') + 1);
    double total = 0;
    qsizetype skipped = 0;
    for (qsizetype lineAt = 0; lineAt < text.size();) {
        qsizetype lineEnd = text.indexOf(u'\n', lineAt);
        if (lineEnd < 0) {
            lineEnd = text.size();
        }
        const QStringView line = QStringView(text).mid(lineAt, lineEnd - lineAt);
        lineAt = lineEnd + 1;
        const qsizetype space = line.indexOf(u' ');
        if (space <= 0) {
            skipped += line.trimmed().isEmpty() ? 0 : 1;
            continue;
        }
        const qsizetype numberEnd = line.indexOf(u' ', space + 1);
        const double frequency = line.mid(space + 1, numberEnd < 0 ? -1 : numberEnd - space - 1).toDouble();
        // One nan or inf in the total would make every path as probable as any other.
        if (!std::isfinite(frequency) || frequency <= 0) {
            ++skipped;
            continue;
        }
        // Numerals (m) and measure words (q) of one character: units a number may take.
        const QStringView tag = numberEnd < 0 ? QStringView() : line.mid(numberEnd + 1).trimmed();
        if (space == 1 && (tag == u"m" || tag == u"q")) {
            splitter->m_units.insert(line.at(0).unicode());
        }
        entries.append({words.size(), space, frequency});
        words += foldedForLookup(line.left(space).toString());
        total += frequency;
    }
    if (skipped > 0) {
        qCWarning(lcDictionary, "%s: %lld lines without a finite positive frequency skipped", qPrintable(path),
                  static_cast<long long>(skipped));
    }
    if (entries.isEmpty()) {
        return nullptr;
    }
    words.squeeze();
    splitter->m_text.append(words);
    const QString &kept = splitter->m_text.constLast();
    splitter->m_frequency.reserve(entries.size() + extraWords.size());
    for (const Entry &entry : std::as_const(entries)) {
        splitter->addWord(QStringView(kept).mid(entry.at, entry.size), entry.frequency);
    }
    splitter->m_logTotal = std::log(total);

    Model &model = splitter->m_model;
    for (auto &row : model.transition) {
        row.fill(Never);
    }
    model.start.fill(Never);
    const QString modelDir = dictionaryDir + QStringLiteral("/finalseg/");
    model.loaded =
        readModelTable(modelDir + QStringLiteral("prob_start.py"),
                       [&model](int, QStringView key, double value) { model.start[stateOf(key.at(0))] = value; }) &&
        readModelTable(modelDir + QStringLiteral("prob_trans.py"),
                       [&model](int from, QStringView key, double value) {
                           if (from >= 0) {
                               model.transition[from][stateOf(key.at(0))] = value;
                           }
                       }) &&
        readModelTable(modelDir + QStringLiteral("prob_emit.py"), [&model](int state, QStringView key, double value) {
            if (state >= 0 && key.size() == 1) {
                auto it = model.emission.find(key.at(0).unicode());
                if (it == model.emission.end()) {
                    // Never itself is beyond a float's range.
                    constexpr float NeverHere = std::numeric_limits<float>::lowest();
                    it = model.emission.insert(key.at(0).unicode(), {NeverHere, NeverHere, NeverHere, NeverHere});
                }
                (*it)[state] = float(value);
            }
        });

    // Titles are the trade's text, not the general text the frequencies were counted on: each
    // extra word weighs a margin more than the dictionary's most probable cut of it, whether that
    // is the word itself or its pieces. Shorter words first, so a longer one outweighs its listed
    // parts too; each once.
    QStringList extras;
    QSet<QString> seen;
    for (const QString &extra : extraWords) {
        const QString word = foldedForLookup(extra.trimmed());
        if (word.size() >= 2 && !seen.contains(word)) {
            seen.insert(word);
            extras.append(word);
        }
    }
    std::stable_sort(extras.begin(), extras.end(),
                     [](const QString &a, const QString &b) { return a.size() < b.size(); });
    for (const QString &word : std::as_const(extras)) {
        QVector<qsizetype> ends;
        splitter->cutRun(word, 0, word.size(), &ends);
        double cut = 0;
        qsizetype from = 0;
        for (qsizetype end : std::as_const(ends)) {
            double probability = -splitter->m_logTotal;
            splitter->logProbability(QStringView(word).mid(from, end - from), &probability);
            cut += probability;
            from = end;
        }
        splitter->m_text.append(word);
        splitter->addWord(splitter->m_text.constLast(), std::exp(cut + splitter->m_logTotal) * ExtraWordMargin);
    }
    return splitter;
}

WordSplitter::~WordSplitter() = default;

void WordSplitter::addWord(QStringView word, double frequency)
{
    float &kept = m_frequency[word];
    kept = std::max(kept, float(frequency));
    quint8 &longest = m_longest[word.at(0).unicode()];
    longest = quint8(std::min<qsizetype>(std::max<qsizetype>(longest, word.size()), 255));
}

bool WordSplitter::logProbability(QStringView word, double *probability) const
{
    const auto it = m_frequency.constFind(word);
    if (it == m_frequency.constEnd()) {
        return false;
    }
    *probability = std::log(double(*it)) - m_logTotal;
    return true;
}

qsizetype WordSplitter::wordCount() const
{
    return m_frequency.size();
}

qsizetype WordSplitter::memoryBytes() const
{
    qsizetype bytes = 0;
    for (const QString &text : m_text) {
        bytes += text.capacity() * qsizetype(sizeof(QChar));
    }
    // A hash keeps its entries in spans of 128 with a byte of offset per slot.
    const auto hashBytes = [](qsizetype capacity, qsizetype entry) { return capacity * (entry + 1); };
    bytes += hashBytes(m_frequency.capacity(), sizeof(QStringView) + sizeof(float));
    bytes += hashBytes(m_longest.capacity(), sizeof(char16_t) + 1);
    bytes += hashBytes(m_units.capacity(), sizeof(char16_t));
    bytes += hashBytes(m_model.emission.capacity(), sizeof(char16_t) + sizeof(std::array<float, 4>));
    return bytes;
}

// The words of folded[from, to) along the most probable path through the dictionary's words.
// A run of Latin letters and digits is one step, or the start of a word that goes on in Chinese
// (t恤, polo衫); no word begins or ends inside such a run.
void WordSplitter::cutRun(QStringView folded, qsizetype from, qsizetype to, QVector<qsizetype> *ends) const
{
    const auto inLatin = [&](qsizetype at) { return !isHan(folded.at(at).unicode()); };
    const auto isStep = [&](qsizetype at) { return at >= to || at == from || !inLatin(at) || !inLatin(at - 1); };
    const qsizetype size = to - from;
    QVector<double> best(size + 1, 0.0);
    QVector<qsizetype> next(size + 1, to);
    const double unknown = -m_logTotal;
    for (qsizetype at = to - 1; at >= from; --at) {
        if (!isStep(at)) {
            continue;
        }
        double bestHere = 0;
        qsizetype bestEnd = -1;
        const auto consider = [&](qsizetype end, double probability) {
            const double value = probability + best[end - from];
            // Ties go to the longer word.
            if (bestEnd < 0 || value > bestHere || (value == bestHere && end > bestEnd)) {
                bestHere = value;
                bestEnd = end;
            }
        };
        if (inLatin(at)) {
            qsizetype end = at + 1;
            while (end < to && inLatin(end)) {
                ++end;
            }
            consider(end, unknown);
        } else {
            double probability = unknown;
            logProbability(folded.mid(at, 1), &probability);
            consider(at + 1, probability);
        }
        const qsizetype longest = m_longest.value(folded.at(at).unicode());
        for (qsizetype end = at + 2; end <= std::min(to, at + longest); ++end) {
            double probability;
            if (isStep(end) && logProbability(folded.mid(at, end - at), &probability)) {
                consider(end, probability);
            }
        }
        best[at - from] = bestHere;
        next[at - from] = bestEnd;
    }

    // Single Chinese characters in a row that make no word together are cut again by the model,
    // which never glues a known word to its neighbours (好养 of 好养易活, 手洗 of 免手洗) nor 男 or 女.
    const auto cutByModel = [&](qsizetype start, qsizetype until) {
        const qsizetype count = until - start;
        double unused;
        if (count > 1 && m_model.loaded && !logProbability(folded.mid(start, count), &unused)) {
            cutUnknown(folded, start, until, ends);
        } else {
            for (qsizetype at = start + 1; at <= until; ++at) {
                ends->append(at);
            }
        }
    };
    qsizetype singlesFrom = from;
    const auto flushSingles = [&](qsizetype until) {
        qsizetype start = singlesFrom;
        for (qsizetype at = singlesFrom; at < until;) {
            qsizetype known = 0;
            const char16_t c = folded.at(at).unicode();
            if (c == u'男' || c == u'女') {
                known = 1;
            } else {
                const qsizetype longest = std::min<qsizetype>(until - at, m_longest.value(c));
                double unused;
                for (qsizetype length = longest; length >= 2 && known == 0; --length) {
                    if (logProbability(folded.mid(at, length), &unused)) {
                        known = length;
                    }
                }
            }
            if (known == 0) {
                ++at;
                continue;
            }
            cutByModel(start, at);
            ends->append(at + known);
            at = start = at + known;
        }
        cutByModel(start, until);
    };
    // 女性/感薄款 is 女/性感/薄款: a word of 男 or 女 and one character, before a character that
    // makes a word with that one, leaves 男 or 女 alone.
    for (qsizetype at = from; at + 2 < to; ++at) {
        const char16_t c = folded.at(at).unicode();
        double unused;
        if ((c == u'男' || c == u'女') && next[at - from] == at + 2 && next[at + 2 - from] == at + 3 &&
            logProbability(folded.mid(at + 1, 2), &unused)) {
            next[at - from] = at + 1;
            next[at + 1 - from] = at + 3;
        }
    }
    for (qsizetype at = from; at < to;) {
        const qsizetype end = next[at - from];
        // A unit right after a number stays its own piece for the number to take (5斤 of 5斤装).
        const bool unitOfNumber = at > from && folded.at(at - 1).isDigit() && m_units.contains(folded.at(at).unicode());
        if (end == at + 1 && !inLatin(at) && !unitOfNumber) {
            at = end;
            continue;
        }
        flushSingles(at);
        ends->append(end);
        at = end;
        singlesFrom = end;
    }
    flushSingles(to);
}

// The most probable run of states (begin, middle, end of a word, or a single character) over
// folded[from, to), by Viterbi; a word is a begin to its end.
void WordSplitter::cutUnknown(QStringView folded, qsizetype from, qsizetype to, QVector<qsizetype> *ends) const
{
    // The states each state may follow.
    static constexpr std::array<std::array<int, 2>, StateCount> Before{
        {{End, Single}, {Middle, Begin}, {Begin, Middle}, {Single, End}}};
    const qsizetype size = to - from;
    const auto emission = [&](qsizetype at, int state) {
        const auto it = m_model.emission.constFind(folded.at(at).unicode());
        return it == m_model.emission.constEnd() ? Never : double((*it)[state]);
    };
    QVector<std::array<double, StateCount>> value(size);
    QVector<std::array<int, StateCount>> came(size);
    for (int state = 0; state < StateCount; ++state) {
        value[0][state] = m_model.start[state] + emission(from, state);
    }
    for (qsizetype i = 1; i < size; ++i) {
        for (int state = 0; state < StateCount; ++state) {
            double bestValue = 0;
            int bestBefore = -1;
            for (int before : Before[state]) {
                const double candidate = value[i - 1][before] + m_model.transition[before][state];
                if (bestBefore < 0 || candidate > bestValue) {
                    bestValue = candidate;
                    bestBefore = before;
                }
            }
            value[i][state] = bestValue + emission(from + i, state);
            came[i][state] = bestBefore;
        }
    }
    int state = value[size - 1][End] >= value[size - 1][Single] ? End : Single;
    QVector<int> states(size);
    for (qsizetype i = size - 1; i >= 0; --i) {
        states[i] = state;
        state = came[i][state];
    }
    for (qsizetype i = 0; i < size; ++i) {
        if (states[i] == End || states[i] == Single || i == size - 1) {
            ends->append(from + i + 1);
        }
    }
}

QStringList WordSplitter::split(const QString &text) const
{
    const QString folded = foldedForLookup(text);
    QStringList pieces;
    QVector<qsizetype> ends;
    qsizetype at = 0;
    while (at < folded.size()) {
        const char16_t c = folded.at(at).unicode();
        if (isHan(c) || isLatinOrDigit(c)) {
            qsizetype end = at + 1;
            while (end < folded.size()) {
                const char16_t n = folded.at(end).unicode();
                if (isHan(n) || isLatinOrDigit(n) || (isKeptPunctuation(n) && !isHan(folded.at(end - 1).unicode()))) {
                    ++end;
                } else {
                    break;
                }
            }
            ends.clear();
            cutRun(folded, at, end, &ends);
            for (qsizetype wordEnd : std::as_const(ends)) {
                pieces.append(text.mid(at, wordEnd - at));
                at = wordEnd;
            }
            continue;
        }
        const qsizetype size = folded.at(at).isHighSurrogate() && at + 1 < folded.size() ? 2 : 1;
        pieces.append(text.mid(at, size));
        at += size;
    }
    return pieces;
}
