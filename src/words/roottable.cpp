#include "roottable.h"

#include "foldedtext.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {
// Counts code points: a surrogate pair is one character, a surrogate without its partner counts as
// one too.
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

// By code point, so an emoji (two UTF-16 units, and perhaps a joiner or a variation selector) is
// a symbol like any other.
bool isSeparatorOnly(const QString &piece)
{
    for (int i = 0; i < piece.size(); ++i) {
        uint c = piece.at(i).unicode();
        if (piece.at(i).isHighSurrogate() && i + 1 < piece.size() && piece.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(piece.at(i), piece.at(i + 1));
            ++i;
        }
        const QChar::Category category = QChar::category(c);
        if (!(QChar::isSpace(c) || QChar::isPunct(c) || QChar::isSymbol(c) || category == QChar::Other_Format ||
              category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing)) {
            // One letter or digit is enough to make the piece a word: "+" is a separator, "a+" is
            // not. An empty piece counts as a separator.
            return false;
        }
    }
    return true;
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isAsciiAlnum(QChar c)
{
    return isAsciiDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The end of a number or range (3, 2.5, 3-4) at the start of key; 0 when key starts with none.
int numberEnd(const QString &key)
{
    const auto digits = [&key](int from) {
        int end = from;
        while (end < key.size() && isAsciiDigit(key.at(end))) {
            ++end;
        }
        return end;
    };
    const auto decimal = [&](int from) {
        int end = digits(from);
        if (end == from) {
            return from;
        }
        // A point belongs to the number only with a digit behind it: 2.5 ends at 3, while "5."
        // ends at 1.
        if (end + 1 < key.size() && key.at(end) == u'.' && isAsciiDigit(key.at(end + 1))) {
            end = digits(end + 1);
        }
        return end;
    };
    int end = decimal(0);
    // In 3-4人 the first number ends at 1 and the second at 3, so the range ends at 3. Without a
    // number after the dash, as in "3-", the end stays at 1.
    if (end > 0 && end + 1 < key.size() && (key.at(end) == u'-' || key.at(end) == u'~')) {
        const int upper = decimal(end + 1);
        if (upper > end + 1) {
            end = upper;
        }
    }
    return end;
}

QStringList spaced(const char16_t *words)
{
    return QString::fromUtf16(words).split(u' ', Qt::SkipEmptyParts);
}

QSet<QString> setOf(const QStringList &words)
{
    return QSet<QString>(words.cbegin(), words.cend());
}

// Units written after a number in the same Latin piece: 500ml, 20W, 5000mAh.
const QSet<QString> &latinUnits()
{
    // Looked up by key, so the units are in lower case: 5000mAh arrives here as 5000mah.
    static const QSet<QString> units =
        setOf(spaced(u"ml l g kg mg w kw v a mah cm mm m km % t p k hz gb tb oz d inch"));
    return units;
}

// Words for a number of things that make one word with the number before them: 3-4人, 10件套.
const QStringList &countUnits()
{
    static const QStringList units =
        spaced(u"人 片 件套 件 个装 个 袋 支 斤 码 寸 英寸 米 厘米 毫米 克 千克 公斤 毫升 升 "
               u"瓶 盒 罐 包 连包 桶 杯 只 条 双 对 套 卷 张 本 粒 颗 枚 层 抽 人份 岁 "
               u"平米 座 档 年 款 系 调 度 倍 天 根 色 头 分 分钟 小时 个月 周 流明 年级 万转 "
               u"支装 条装 片装 包装 袋装 盒装 瓶装 只装 双装");
    return units;
}

// A year takes no other unit: 2024 新茶 stays apart, 2024款 is one word.
const QStringList &yearUnits()
{
    static const QStringList units = spaced(u"年 款");
    return units;
}

const QSet<QString> &sizes()
{
    static const QSet<QString> sizes = setOf(spaced(u"xs s m l xl xxl xxxl xxxxl 2xl 3xl 4xl 5xl nb"));
    return sizes;
}

// Chinese numerals take a unit as digits do: 七件套, 三色.
bool isChineseNumber(const QString &key)
{
    static const QString numerals = QStringLiteral("一二三四五六七八九十两百千");
    return !key.isEmpty() && std::all_of(key.cbegin(), key.cend(), [](QChar c) { return numerals.contains(c); });
}

bool isNumber(const QString &key)
{
    return !key.isEmpty() && numberEnd(key) == key.size();
}

bool isYear(const QString &key)
{
    return key.size() == 4 && isNumber(key) &&
           (key.startsWith(QLatin1String("19")) || key.startsWith(QLatin1String("20")));
}

bool isNumberWithUnit(const QString &key)
{
    // 500ml ends its number at 3 and leaves ml, a known unit. A bare number leaves nothing and
    // fails, as does a piece that starts with no digit.
    const int end = numberEnd(key);
    return end > 0 && end < key.size() && latinUnits().contains(key.mid(end));
}

// The end of an SPF or PA rating at from in key, or from when none starts there.
int ratingEnd(const QString &key, int from)
{
    int end = from;
    const QStringView three = QStringView(key).mid(from, 3);
    if (three == QLatin1String("spf") && from + 3 < key.size() && isAsciiDigit(key.at(from + 3))) {
        end = from + 3;
        while (end < key.size() && isAsciiDigit(key.at(end))) {
            ++end;
        }
    } else if (three == QLatin1String("pa+")) {
        // Stops right after "pa"; the loop below takes the plus signs, so pa+++ ends 5 places
        // after from.
        end = from + 2;
    } else {
        return from;
    }
    while (end < key.size() && key.at(end) == u'+') {
        ++end;
    }
    return end;
}

// Replaces character by character, so the length stays: 第一 becomes 第1. The index of 一 is 0, which
// gives the digit 1.
QString digitsForChineseNumbers(const QString &word)
{
    static const QString chinese = QStringLiteral("一二三四五六七八九");
    QString digits = word;
    for (QChar &c : digits) {
        const int value = chinese.indexOf(c);
        if (value >= 0) {
            c = QChar(u'1' + value);
        }
    }
    return digits;
}

// Words by first character; most characters of a title begin none, which firsts answers without a lookup.
struct ByFirst
{
    QHash<QChar, QStringList> words;
    // One flag for each of the 65536 UTF-16 units, so every QChar is a valid index.
    QVector<bool> firsts = QVector<bool>(0x10000, false);

    QStringList value(QChar c) const { return firsts.at(c.unicode()) ? words.value(c) : QStringList(); }
};

void addKey(ByFirst &index, const QString &word)
{
    const QString key = wordKey(word);
    if (!key.isEmpty() && !index.words.value(key.at(0)).contains(key)) {
        index.words[key.at(0)].append(key);
        // The flag and the list entry are set together: matchesIn() uses the list of a flagged
        // character without checking that there is one.
        index.firsts[key.at(0).unicode()] = true;
    }
}

// A place in a key, in UTF-16 units; the same numbers cut the word out of the original text.
struct Match
{
    int at;
    int length;
};

// Finds every occurrence of every listed word, overlapping ones included, ordered by where they
// start.
QVector<Match> matchesIn(const QString &key, const ByFirst &index)
{
    QVector<Match> matches;
    for (int i = 0; i < key.size(); ++i) {
        if (!index.firsts.at(key.at(i).unicode())) {
            continue;
        }
        const auto words = index.words.constFind(key.at(i));
        for (const QString &word : *words) {
            if (QStringView(key).mid(i).startsWith(word)) {
                matches.append({i, int(word.size())});
            }
        }
    }
    return matches;
}

// A Separator ends a run and gets no word of its own, a Fixed token stands as a word but joins
// nothing, and a Word may join its neighbours.
enum class Kind { Separator, Fixed, Word };

struct Token
{
    QString text;
    QString key;
    Kind kind = Kind::Word;
    // Words inside it counted with it: the parts of a word made with a head or a lead (切片 and 刀 of 切片刀).
    QVector<Match> inner = {};
    bool sellers = false;
    bool joined = false; // made by the joins of the page
};

// The word lists as keys, looked up by first character.
struct Lists
{
    QSet<QString> stop;
    QSet<QString> quiet;
    QSet<QString> single;
    QSet<QString> heads;
    QSet<QString> leads;
    QSet<QString> sellers;
    QSet<QString> notRoots;
    QSet<QString> products;
    // Product words that begin with a Latin letter or a digit, such as V领, which the splitter may
    // hand over in several pieces.
    ByFirst latinLed;
    ByFirst forbidden;
    ByFirst allowed;

    explicit Lists(const WordRules &rules)
    {
        for (const QString &word : rules.stopWords) {
            stop.insert(wordKey(word));
        }
        for (const QString &word : rules.quietWords) {
            quiet.insert(wordKey(word));
        }
        for (const QString &word : rules.singleRoots) {
            single.insert(wordKey(word));
        }
        for (const QString &word : rules.heads) {
            heads.insert(wordKey(word));
        }
        for (const QString &word : rules.leads) {
            leads.insert(wordKey(word));
        }
        for (const QString &word : rules.sellerWords) {
            sellers.insert(wordKey(word));
        }
        for (const QString &word : rules.notRoots) {
            notRoots.insert(wordKey(word));
        }
        for (const QString &word : rules.productWords) {
            products.insert(wordKey(word));
            if (!word.isEmpty() && isAsciiAlnum(word.at(0))) {
                addKey(latinLed, word);
            }
        }
        // Sellers write 第1 for 第一.
        for (const QString &word : rules.forbidden + rules.claims) {
            addKey(forbidden, word);
            addKey(forbidden, digitsForChineseNumbers(word));
        }
        for (const QString &word : rules.allowed) {
            addKey(allowed, word);
            addKey(allowed, digitsForChineseNumbers(word));
        }
    }

    // The forbidden words in key, none inside an allowed word.
    QVector<Match> forbiddenIn(const QString &key) const
    {
        QVector<Match> found = matchesIn(key, forbidden);
        if (found.isEmpty()) {
            return found;
        }
        const QVector<Match> innocent = matchesIn(key, allowed);
        found.erase(std::remove_if(found.begin(), found.end(),
                                   [&innocent](const Match &m) {
                                       return std::any_of(innocent.cbegin(), innocent.cend(), [&m](const Match &a) {
                                           // The allowed word must cover the whole match: one at 2
                                           // of length 4 covers a forbidden word at 3 of length 2,
                                           // since 2 <= 3 and 5 <= 6. A partial overlap excuses
                                           // nothing.
                                           return a.at <= m.at && m.at + m.length <= a.at + a.length;
                                       });
                                   }),
                    found.end());
        return found;
    }
};

// Latin and number pieces as friso leaves them may hold several words: SPF50+PA+++50ml.
void appendCutAtRatings(QVector<Token> &tokens, const QString &text, const QString &key)
{
    // Goes along the key and cuts out each rating as Fixed: spf50+pa+++50ml gives spf50+ (0 to 6),
    // pa+++ (6 to 11) and the rest, 50ml, as a Word. start marks the first character not yet
    // handed out.
    int start = 0;
    for (int i = 0; i < key.size();) {
        const int end = ratingEnd(key, i);
        if (end == i) {
            ++i;
            continue;
        }
        if (i > start) {
            tokens.append({text.mid(start, i - start), key.mid(start, i - start), Kind::Word});
        }
        tokens.append({text.mid(i, end - i), key.mid(i, end - i), Kind::Fixed});
        start = i = end;
    }
    if (start < key.size()) {
        tokens.append({text.mid(start), key.mid(start), Kind::Word});
    }
}

// How many tokens from at make the longest of words put together (V + 领), 0 when none do.
int tokensMaking(const QVector<Token> &tokens, int at, const QStringList &words, int maxTokens)
{
    // With 件 and 套 against the count units, the first token already matches 件 and best is 1; 件套
    // still begins with it, so the second token is tried and best becomes 2.
    int best = 0;
    QString joined;
    for (int n = 1; n <= maxTokens && at + n <= tokens.size(); ++n) {
        const Token &next = tokens.at(at + n - 1);
        // A word never reaches across a separator.
        if (next.kind == Kind::Separator && n > 1) {
            break;
        }
        joined += next.key;
        bool prefix = false;
        for (const QString &word : words) {
            if (word == joined) {
                best = n;
            }
            prefix = prefix || word.startsWith(joined);
        }
        if (!prefix) {
            // No listed word begins with what is joined so far, so more tokens cannot help.
            break;
        }
    }
    return best;
}

Token joinedTokens(const QVector<Token> &tokens, int at, int count, Kind kind)
{
    Token token{{}, {}, kind};
    for (int i = at; i < at + count; ++i) {
        token.text += tokens.at(i).text;
        token.key += tokens.at(i).key;
    }
    return token;
}

QVector<Token> tokensOf(const QStringList &pieces, const Lists &lists)
{
    QVector<Token> raw;
    raw.reserve(pieces.size() + 2);
    for (const QString &piece : pieces) {
        const QString text = piece.trimmed();
        // friso leaves PA's plus signs apart (spf50+pa, +, +, +).
        if (!raw.isEmpty() && raw.constLast().key.startsWith(QLatin1String("pa")) && !text.isEmpty() &&
            std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == u'+' || c == u'＋'; }) &&
            ratingEnd(raw.constLast().key + u'+', 0) == raw.constLast().key.size() + 1) {
            raw.last().text += text;
            raw.last().key += QString(text.size(), u'+');
            raw.last().kind = Kind::Fixed;
            continue;
        }
        if (text.isEmpty() || isSeparatorOnly(text)) {
            raw.append({text, {}, Kind::Separator});
            continue;
        }
        const QString key = wordKey(text);
        if (std::all_of(key.cbegin(), key.cend(), [](QChar c) { return c.unicode() < 0x80; })) {
            appendCutAtRatings(raw, text, key);
        } else {
            raw.append({text, key, Kind::Word});
        }
    }

    QVector<Token> tokens;
    tokens.reserve(raw.size());
    for (int i = 0; i < raw.size(); ++i) {
        Token &token = raw[i];
        if (token.kind != Kind::Word) {
            tokens.append(std::move(token));
            continue;
        }
        const QString &key = token.key;
        if (isAsciiAlnum(key.at(0))) {
            const int product = tokensMaking(raw, i, lists.latinLed.value(key.at(0)), 4);
            if (product > 1) {
                tokens.append(joinedTokens(raw, i, product, Kind::Word));
                i += product - 1;
                continue;
            }
        }
        // friso keeps a number with some counting words (10件, 2024年); 10件 + 套 is 10件套.
        const int numberLength = numberEnd(key);
        if (numberLength > 0 && numberLength < key.size() && key.at(numberLength).unicode() >= 0x80) {
            const QStringList &units = isYear(key.left(numberLength)) ? yearUnits() : countUnits();
            const bool longer = i + 1 < raw.size() && raw.at(i + 1).kind == Kind::Word &&
                                units.contains(key.mid(numberLength) + raw.at(i + 1).key);
            tokens.append(joinedTokens(raw, i, longer ? 2 : 1, Kind::Fixed));
            i += longer ? 1 : 0;
            continue;
        }
        if (lists.sellers.contains(key)) {
            tokens.append({token.text, key, Kind::Fixed, {}, true});
            continue;
        }
        if (isChineseNumber(key)) {
            const int unit =
                i + 1 < raw.size() && raw.at(i + 1).kind == Kind::Word ? tokensMaking(raw, i + 1, countUnits(), 2) : 0;
            if (unit > 0 && !lists.quiet.contains(joinedTokens(raw, i, unit + 1, Kind::Fixed).key)) {
                tokens.append(joinedTokens(raw, i, unit + 1, Kind::Fixed));
                i += unit;
                continue;
            }
        }
        const bool year = isYear(key);
        if (isNumber(key) || (key.size() <= 5 && key.at(key.size() - 1).unicode() < 0x80 && sizes().contains(key))) {
            const int unit = i + 1 < raw.size() && raw.at(i + 1).kind == Kind::Word
                                 ? tokensMaking(raw, i + 1, year ? yearUnits() : countUnits(), 2)
                                 : 0;
            if (unit > 0) {
                tokens.append(joinedTokens(raw, i, unit + 1, Kind::Fixed));
                i += unit;
                continue;
            }
            // A lone digit is no word; its neighbours stay apart all the same.
            tokens.append(
                {token.text, key, key.size() == 1 && isAsciiDigit(key.at(0)) ? Kind::Separator : Kind::Fixed});
            continue;
        }
        if (lists.stop.contains(key)) {
            tokens.append({token.text, key, Kind::Separator});
        } else if (isNumberWithUnit(key) || key == QStringLiteral("男") || key == QStringLiteral("女")) {
            tokens.append({token.text, key, Kind::Fixed});
        } else {
            tokens.append(std::move(token));
        }
    }
    return tokens;
}

// Runs of words that may join (between separators, numbers, years, 男 and 女); the others
// stand as runs of their own.
void appendRuns(QVector<Token> tokens, QVector<QVector<Token>> &runs)
{
    // Word, word, separator, word, number gives three runs: the first two words, the third word,
    // and the number alone. No run is ever empty, which joinOnce() counts on when it reads the
    // first token.
    QVector<Token> run;
    for (Token &token : tokens) {
        if (token.kind == Kind::Word) {
            run.append(std::move(token));
            continue;
        }
        if (!run.isEmpty()) {
            runs.append(std::move(run));
            run = {};
        }
        if (token.kind == Kind::Fixed) {
            runs.append({std::move(token)});
        }
    }
    if (!run.isEmpty()) {
        runs.append(std::move(run));
    }
}

void applyJoins(QVector<Token> &run, const Joins &joins)
{
    if (run.size() < 2) {
        return;
    }
    struct Candidate
    {
        int at;
        JoinCount count;
        int length;
    };
    QVector<Candidate> candidates;
    for (int i = 0; i + 1 < run.size(); ++i) {
        const auto found = joins.constFind({run.at(i).key, run.at(i + 1).key});
        if (found != joins.constEnd()) {
            candidates.append({i, *found, int(run.at(i).key.size() + run.at(i + 1).key.size())});
        }
    }
    if (candidates.isEmpty()) {
        return;
    }
    // 夏季/薄/款: 薄款 before 夏季薄 when as often together. 清爽/不/油腻: 不油腻, since 清爽 stands
    // often without 不.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) {
        if (a.count.together != b.count.together) {
            return a.count.together > b.count.together;
        }
        return a.length != b.length ? a.length < b.length : a.count.apart < b.count.apart;
    });
    QVector<bool> starts(run.size(), false);
    QVector<bool> taken(run.size(), false);
    for (const Candidate &candidate : candidates) {
        if (!taken.at(candidate.at) && !taken.at(candidate.at + 1)) {
            taken[candidate.at] = taken[candidate.at + 1] = true;
            starts[candidate.at] = true;
        }
    }
    QVector<Token> joined;
    for (int i = 0; i < run.size(); ++i) {
        if (starts.at(i)) {
            joined.append(joinedTokens(run, i, 2, Kind::Word));
            joined.last().joined = true;
            // Two words joined (多肉 + 植物) are still rows of their own.
            if (characterCount(run.at(i).key) > 1 && characterCount(run.at(i + 1).key) > 1) {
                const int shift = int(run.at(i).key.size());
                QVector<Match> &inner = joined.last().inner;
                inner = run.at(i).inner;
                inner.append({0, shift});
                inner.append({shift, int(run.at(i + 1).key.size())});
                for (const Match &part : run.at(i + 1).inner) {
                    inner.append({part.at + shift, part.length});
                }
            }
            ++i;
        } else {
            joined.append(run.at(i));
        }
    }
    run = joined;
}

// The page's words as the splitter gave them, of two characters or more.
QSet<QString> wordsOf(const QVector<QVector<Token>> &runs)
{
    QSet<QString> words;
    for (const QVector<Token> &run : runs) {
        for (const Token &token : run) {
            if (token.kind == Kind::Word && characterCount(token.key) >= 2) {
                words.insert(token.key);
            }
        }
    }
    return words;
}

// 盖碗茶/杯 is 盖碗/茶杯 where both are words of the page: the head goes with the word it heads.
// Before the joins, which would take 盖碗茶 + 杯 as seen together.
void giveHeadsTheirWords(QVector<Token> &run, const Lists &lists, const QSet<QString> &pageWords)
{
    for (int i = 0; i + 1 < run.size(); ++i) {
        const Token &a = run.at(i);
        const Token &b = run.at(i + 1);
        if (a.kind == Kind::Word && b.kind == Kind::Word && !a.joined && a.inner.isEmpty() && a.key.size() >= 3 &&
            characterCount(a.key) == a.key.size() && b.key.size() == 1 && lists.heads.contains(b.key) &&
            pageWords.contains(a.key.right(1) + b.key) && pageWords.contains(a.key.chopped(1))) {
            Token word{a.text.right(1) + b.text, a.key.right(1) + b.key, Kind::Word};
            run[i] = Token{a.text.chopped(1), a.key.chopped(1), Kind::Word};
            run[i + 1] = std::move(word);
        }
    }
}

// 卧室/灯全/光谱 is 卧室灯 全光谱 where the page writes 卧室/灯 elsewhere: the unknown-word model
// glued a head to the lead after it. headed holds each word with the head that follows it somewhere.
void cutHeadsFromLeads(QVector<Token> &run, const Lists &lists, const QSet<QString> &headed)
{
    for (int i = 1; i + 1 < run.size(); ++i) {
        const Token &a = run.at(i);
        const Token &b = run.at(i + 1);
        if (a.kind != Kind::Word || a.joined || !a.inner.isEmpty() || a.key.size() != 2 || characterCount(a.key) != 2 ||
            !lists.heads.contains(a.key.left(1)) || !lists.leads.contains(a.key.mid(1)) ||
            !headed.contains(run.at(i - 1).key + a.key.left(1)) || b.kind != Kind::Word || characterCount(b.key) < 2) {
            continue;
        }
        Token lead{a.text.mid(1), a.key.mid(1), Kind::Word};
        run[i] = Token{a.text.left(1), a.key.left(1), Kind::Word};
        run.insert(i + 1, std::move(lead));
    }
}

// a and b as one word, each still counted inside it.
Token fusedTokens(const Token &a, const Token &b, bool lead)
{
    Token whole{a.text + b.text, a.key + b.key, Kind::Word, a.inner};
    const int shift = int(a.key.size());
    whole.inner.append({0, shift});
    whole.inner.append({shift, int(b.key.size())});
    for (const Match &part : b.inner) {
        whole.inner.append({part.at + shift, part.length});
        // 不 + 脱色款: 不脱色 too.
        if (lead && part.at == 0) {
            whole.inner.append({0, part.length + shift});
        }
    }
    return whole;
}

// 生/石花, 电/吹风机: a character first in a title, no root, head or lead of its own, before a word
// is a piece of a word the dictionary lacks with it; so is one before a word that begins with it,
// a doubled character (刮/刮乐). That word is still counted. Elsewhere it may belong to either
// neighbour (包头/凉/拖鞋, 18K/金/锆石) and is left alone.
void fuseStrayCharacters(QVector<Token> &run, const Lists &lists, bool titleStart)
{
    for (int i = 0; i + 1 < run.size(); ++i) {
        const Token &c = run.at(i);
        const Token &next = run.at(i + 1);
        if (c.kind != Kind::Word || c.key.size() != 1 || c.key.at(0).unicode() < 0x4E00 ||
            c.key.at(0).unicode() > 0x9FFF || lists.single.contains(c.key) || lists.quiet.contains(c.key) ||
            lists.heads.contains(c.key) || lists.leads.contains(c.key) || next.kind != Kind::Word ||
            characterCount(next.key) < 2 || !((i == 0 && titleStart) || next.key.startsWith(c.key))) {
            continue;
        }
        Token whole = fusedTokens(c, next, false);
        whole.inner.removeAt(0);
        run[i] = std::move(whole);
        run.remove(i + 1);
    }
}

// Words sellers write fused with a head after them or a lead before them (切片 + 刀, 不 + 脱色),
// made after the joins: the parts are counted inside the whole, so 切片 keeps its row and a head
// that is no root alone no longer hides the word.
void applyHeadsAndLeads(QVector<Token> &run, const Lists &lists, const QSet<QString> &pageWords)
{
    // 超大/号 is 超/大号 where 大号 is a word of the page: the lead goes with the word it leads.
    for (int i = 0; i + 1 < run.size(); ++i) {
        const Token &a = run.at(i);
        const Token &b = run.at(i + 1);
        if (a.kind == Kind::Word && b.kind == Kind::Word && !a.joined && a.inner.isEmpty() && a.key.size() == 2 &&
            characterCount(a.key) == 2 && b.key.size() == 1 && lists.leads.contains(a.key.left(1)) &&
            pageWords.contains(a.key.mid(1) + b.key)) {
            Token word{a.text.mid(1) + b.text, a.key.mid(1) + b.key, Kind::Word};
            run[i] = Token{a.text.left(1), a.key.left(1), Kind::Word};
            run[i + 1] = std::move(word);
        }
    }
    const auto isWord = [](const Token &token) { return token.kind == Kind::Word && characterCount(token.key) >= 2; };
    const auto isOneOf = [](const Token &token, const QSet<QString> &set) {
        return token.kind == Kind::Word && token.key.size() == 1 && set.contains(token.key);
    };
    // A head or lead the page's joins took keeps the word it took as a root too (不 + 脱色).
    for (Token &token : run) {
        const int size = int(token.key.size());
        if (!token.joined || !token.inner.isEmpty() || characterCount(token.key) < 3) {
            continue;
        }
        if (lists.leads.contains(token.key.left(1))) {
            token.inner.append({1, size - 1});
        } else if (lists.heads.contains(token.key.right(1))) {
            token.inner.append({0, size - 1});
        }
    }
    for (int i = 0; i + 1 < run.size(); ++i) {
        if (isWord(run.at(i)) && isOneOf(run.at(i + 1), lists.heads)) {
            run[i] = fusedTokens(run.at(i), run.at(i + 1), false);
            run.remove(i + 1);
        }
    }
    for (int i = 0; i + 1 < run.size(); ++i) {
        if (isOneOf(run.at(i), lists.leads) && isWord(run.at(i + 1))) {
            run[i] = fusedTokens(run.at(i), run.at(i + 1), true);
            run.remove(i + 1);
        }
    }
}

// The titles each word of the runs stands in, and which characters begin one of those in enough
// titles, so most places in a title are passed over without a lookup.
struct PageWords
{
    QHash<QString, int> titles;
    QSet<QChar> firsts;
    int longest = 0;
};

PageWords pageWordsOf(const QVector<QVector<Token>> &runs, const QVector<int> &titleOf, int needed)
{
    PageWords words;
    // Runs are in order of titles: a word's last title tells whether this one counted it already.
    QHash<QString, int> lastTitle;
    for (int r = 0; r < runs.size(); ++r) {
        for (const Token &token : runs.at(r)) {
            if (token.kind != Kind::Word) {
                continue;
            }
            const auto last = lastTitle.constFind(token.key);
            if (last != lastTitle.constEnd() && *last == titleOf.at(r)) {
                continue;
            }
            lastTitle.insert(token.key, titleOf.at(r));
            if (++words.titles[token.key] == needed) {
                words.firsts.insert(token.key.at(0));
                words.longest = std::max(words.longest, int(token.key.size()));
            }
        }
    }
    return words;
}

// 挤水免/手洗 is 挤水 免手洗, 好/养易活 is 好养 易活, where the page writes the word across the two
// pieces whole in enough titles and in more titles than each piece it cuts: the unknown-word model
// glued a character of the page's word to its neighbour. A piece written as often as the word stays
// (风速 beside 速干), and so does a word before its head.
void recutToPageWords(QVector<Token> &run, const Lists &lists, const PageWords &page, int needed)
{
    const auto plain = [](const Token &token) {
        return token.kind == Kind::Word && !token.sellers && token.inner.isEmpty() &&
               characterCount(token.key) == token.key.size();
    };
    for (int i = 0; i + 1 < run.size(); ++i) {
        const Token &a = run.at(i);
        const Token &b = run.at(i + 1);
        // A head after a word goes with that word (晴雨/伞 is no 晴 雨伞).
        if (!plain(a) || !plain(b) || (b.key.size() == 1 && lists.heads.contains(b.key))) {
            continue;
        }
        // The longest such word across the two: from its start in a, to its end in b.
        int bestFrom = 0;
        int bestTo = 0;
        for (int from = 0; from < a.key.size(); ++from) {
            if (!page.firsts.contains(a.key.at(from))) {
                continue;
            }
            for (int to = 1; to <= b.key.size() && a.key.size() - from + to <= page.longest; ++to) {
                const bool cutsA = from > 0;
                const bool cutsB = to < b.key.size();
                // What is left of a cut piece is a word, or a head or lead that takes its neighbour
                // (冷热/风速/干: 冷热风 速干), not a stray character (旅行/箱子 is no 旅行箱 子).
                const auto left = [&lists](const QString &rest) {
                    return rest.size() >= 2 || lists.heads.contains(rest) || lists.leads.contains(rest);
                };
                if ((cutsA && !left(a.key.left(from))) || (cutsB && !left(b.key.mid(to)))) {
                    continue;
                }
                const QString word = a.key.mid(from) + b.key.left(to);
                const int titles = page.titles.value(word);
                if ((cutsA || cutsB) && titles >= needed && (!cutsA || page.titles.value(a.key) < titles) &&
                    (!cutsB || page.titles.value(b.key) < titles) &&
                    (bestTo == 0 || word.size() > a.key.size() - bestFrom + bestTo)) {
                    bestFrom = from;
                    bestTo = to;
                }
            }
        }
        if (bestTo == 0) {
            continue;
        }
        QVector<Token> cut;
        if (bestFrom > 0) {
            cut.append(Token{a.text.left(bestFrom), a.key.left(bestFrom), Kind::Word});
        }
        cut.append(
            Token{a.text.mid(bestFrom) + b.text.left(bestTo), a.key.mid(bestFrom) + b.key.left(bestTo), Kind::Word});
        if (bestTo < b.key.size()) {
            cut.append(Token{b.text.mid(bestTo), b.key.mid(bestTo), Kind::Word});
        }
        run.remove(i, 2);
        for (int k = 0; k < cut.size(); ++k) {
            run.insert(i + k, cut.at(k));
        }
        i += int(cut.size()) - 2;
    }
}

// titleOf runs parallel to runs and gives each run its title's number, which is also the index
// into titleKeys.
struct Runs
{
    QVector<QVector<Token>> runs;
    QVector<int> titleOf;
    QStringList titleKeys;
};

// One pass of joining; the joins it made, none when it made none, nothing when cancelled: a pass
// over many titles of few words takes long, so it asks at each run and each pair.
std::optional<Joins> joinOnce(Runs &all, const Lists &lists, const JoinRule &rule, const Cancelled &cancelled)
{
    const int needed = rule.togetherIn(int(all.titleKeys.size()));
    QHash<WordPair, QVector<int>> together;
    QHash<QString, QVector<int>> holding;
    for (int r = 0; r < all.runs.size(); ++r) {
        if (cancelled()) {
            return std::nullopt;
        }
        const QVector<Token> &run = all.runs.at(r);
        // Numbers, years, 男 and 女 join nothing and take part in no join's count.
        if (run.constFirst().kind == Kind::Fixed) {
            continue;
        }
        const int title = all.titleOf.at(r);
        for (int i = 0; i < run.size(); ++i) {
            QVector<int> &titles = holding[run.at(i).key];
            if (titles.isEmpty() || titles.constLast() != title) {
                titles.append(title);
            }
            if (i + 1 == run.size()) {
                continue;
            }
            const QString &a = run.at(i).key;
            const QString &b = run.at(i + 1).key;
            const int lengthA = a.size() == 1 ? 1 : characterCount(a);
            const int lengthB = b.size() == 1 ? 1 : characterCount(b);
            // Two words only as the splitter gave them: 夏季 + 薄款 is a phrase of three pieces.
            const bool plainWords = lengthA == 2 && lengthB == 2 && !run.at(i).joined && !run.at(i + 1).joined;
            // A head between two words goes with the one before (拖把/头/替换: 拖把头, not 头替换);
            // before a single character it may be a word with it (迷你/球/釜: 球釜).
            const bool headOfTheWordBefore = lengthA == 1 && lengthB >= 2 && i > 0 && lists.heads.contains(a) &&
                                             run.at(i - 1).kind == Kind::Word && characterCount(run.at(i - 1).key) >= 2;
            if ((lengthA == 1 || lengthB == 1 || plainWords) && !headOfTheWordBefore &&
                lengthA + lengthB <= rule.maxLength) {
                QVector<int> &pairTitles = together[{a, b}];
                if (pairTitles.isEmpty() || pairTitles.constLast() != title) {
                    pairTitles.append(title);
                }
            }
        }
    }
    // Titles holding single without partner, counted only where the title's text holds partner:
    // a title about something else never takes a join apart.
    const auto apartAtMost = [&](const QString &single, const QString &partner, const QVector<int> &with,
                                 double allowed) {
        int apart = 0;
        auto next = with.cbegin();
        for (const int title : holding.value(single)) {
            while (next != with.cend() && *next < title) {
                ++next;
            }
            if (next != with.cend() && *next == title) {
                continue;
            }
            if (all.titleKeys.at(title).contains(partner) && ++apart > allowed) {
                return false;
            }
        }
        return true;
    };
    // Two words are one more word (多肉 + 植物) where one of them seldom stands without the other
    // in any title, a share of the titles that hold it: a word of its own (家用) stands beside many.
    const auto nearlyAlwaysWith = [&](const QString &word, const QVector<int> &with) {
        const qsizetype all = holding.value(word).size();
        return all - with.size() <= rule.maxApartShare * all;
    };
    Joins joins;
    for (auto it = together.cbegin(); it != together.cend(); ++it) {
        if (cancelled()) {
            return std::nullopt;
        }
        const int count = int(it.value().size());
        const QString &a = it.key().first;
        const QString &b = it.key().second;
        if (count < (characterCount(a) == 1 && characterCount(b) == 1 ? rule.minTogether : needed)) {
            continue;
        }
        const double allowed = rule.maxApartShare * count;
        // Two words the category lists do not know, of two characters each: the lists hold the
        // trade's longer words already, and two known words side by side are two roots (智能 预约).
        // Nor two words that each end in a head: two things named side by side (茶壶 茶杯).
        const bool words = characterCount(a) == 2 && characterCount(b) == 2 && !lists.products.contains(a) &&
                           !lists.products.contains(b) &&
                           !(lists.heads.contains(a.right(1)) && lists.heads.contains(b.right(1)));
        if ((words && (nearlyAlwaysWith(a, it.value()) || nearlyAlwaysWith(b, it.value()))) ||
            (characterCount(a) == 1 && apartAtMost(a, b, it.value(), allowed)) ||
            (characterCount(b) == 1 && apartAtMost(b, a, it.value(), allowed))) {
            const int apart = int(holding.value(a).size() + holding.value(b).size()) - 2 * count;
            joins.insert(it.key(), {count, apart});
        }
    }
    if (!joins.isEmpty()) {
        for (QVector<Token> &run : all.runs) {
            applyJoins(run, joins);
        }
    }
    return joins;
}

// The words of each title, and the joins of each pass in the order they were made, which a replay
// must follow.
struct Joined
{
    QVector<QVector<Token>> words;
    QVector<Joins> joins;
};

std::optional<Joined> joinedTitleWords(const QVector<QStringList> &pieces, const QStringList &titleKeys,
                                       const Lists &lists, const JoinRule &rule, const Cancelled &cancelled)
{
    Runs all;
    all.titleKeys = titleKeys;
    for (int t = 0; t < pieces.size(); ++t) {
        if (cancelled()) {
            return std::nullopt;
        }
        const int before = int(all.runs.size());
        appendRuns(tokensOf(pieces.at(t), lists), all.runs);
        all.titleOf.insert(all.titleOf.size(), all.runs.size() - before, t);
    }
    // Before the joins too, which would take 好 + 养易活 as seen together.
    const int needed = rule.togetherIn(int(titleKeys.size()));
    const PageWords split = pageWordsOf(all.runs, all.titleOf, needed);
    for (QVector<Token> &run : all.runs) {
        recutToPageWords(run, lists, split, needed);
    }
    const QSet<QString> splitWords = wordsOf(all.runs);
    for (QVector<Token> &run : all.runs) {
        giveHeadsTheirWords(run, lists, splitWords);
    }
    // Before the joins, which may take 卧室 + 灯 into one.
    QSet<QString> headed;
    for (const QVector<Token> &run : std::as_const(all.runs)) {
        for (int i = 0; i + 1 < run.size(); ++i) {
            if (run.at(i).kind == Kind::Word && characterCount(run.at(i).key) >= 2 && run.at(i + 1).key.size() == 1 &&
                lists.heads.contains(run.at(i + 1).key)) {
                headed.insert(run.at(i).key + run.at(i + 1).key);
            }
        }
    }
    Joined joined;
    // Each pass may join a joined word again (吨+吨, then 吨吨+桶); a few passes reach every length.
    for (int pass = 0; pass < rule.maxLength; ++pass) {
        std::optional<Joins> joins = joinOnce(all, lists, rule, cancelled);
        if (!joins) {
            return std::nullopt;
        }
        if (joins->isEmpty()) {
            break;
        }
        joined.joins.append(*joins);
    }
    const PageWords joinedWords = pageWordsOf(all.runs, all.titleOf, needed);
    for (QVector<Token> &run : all.runs) {
        recutToPageWords(run, lists, joinedWords, needed);
    }
    const QSet<QString> pageWords = wordsOf(all.runs);
    for (QVector<Token> &run : all.runs) {
        cutHeadsFromLeads(run, lists, headed);
        applyHeadsAndLeads(run, lists, pageWords);
    }
    for (int r = 0; r < all.runs.size(); ++r) {
        fuseStrayCharacters(all.runs[r], lists, r == 0 || all.titleOf.at(r - 1) != all.titleOf.at(r));
    }
    joined.words.resize(pieces.size());
    for (int r = 0; r < all.runs.size(); ++r) {
        joined.words[all.titleOf.at(r)] += std::move(all.runs[r]);
    }
    return joined;
}

// A word that holds others counts them too (耳机 in 蓝牙耳机): not numbers, not single characters.
bool mayHoldOthers(const Token &word)
{
    return (word.kind == Kind::Word || word.sellers) && word.key.size() >= 3 && word.key.size() <= LongestHoldingWord;
}

// A word the title check looks inside: any word of two characters or more that may be a word.
bool mayHoldRoots(const Token &word)
{
    return (word.kind == Kind::Word || word.sellers) && word.key.size() >= 2 && word.key.size() <= LongestHoldingWord;
}

struct Row
{
    Root root;
    QString key;
};

// split, with the seller's words cut out whole first, longest first where they overlap: they
// outweigh the dictionary.
Splitter keepingWhole(const Splitter &split, const QStringList &words)
{
    if (words.isEmpty()) {
        return split;
    }
    QStringList keys;
    for (const QString &word : words) {
        if (!foldedForLookup(word.trimmed()).isEmpty()) {
            keys.append(foldedForLookup(word.trimmed()));
        }
    }
    std::stable_sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    return [split, keys](const QString &text) {
        const QString folded = foldedForLookup(text);
        QStringList pieces;
        qsizetype from = 0;
        for (qsizetype at = 0; at < folded.size();) {
            const auto word = std::find_if(keys.cbegin(), keys.cend(), [&](const QString &key) {
                return QStringView(folded).mid(at).startsWith(key);
            });
            if (word == keys.cend()) {
                ++at;
                continue;
            }
            if (at > from) {
                pieces += split(text.mid(from, at - from));
            }
            pieces.append(text.mid(at, word->size()));
            at = from = at + word->size();
        }
        if (from < text.size()) {
            pieces += split(text.mid(from));
        }
        return pieces;
    };
}
} // namespace

int JoinRule::togetherIn(int titleCount) const
{
    return std::max(minTogether, int(std::ceil(minTogetherShare * titleCount)));
}

QString wordKey(const QString &text)
{
    const auto isWide = [](QChar c) {
        return (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E) || c.unicode() == 0x3000;
    };
    if (std::none_of(text.cbegin(), text.cend(), isWide)) {
        return text.toCaseFolded();
    }
    QString key = text;
    for (QChar &c : key) {
        if (c.unicode() == 0x3000) {
            c = u' ';
        } else if (isWide(c)) {
            // Ｔ is 0xFF34; less 0xFEE0 that is 0x54, an ordinary T, which case folding turns into
            // t.
            c = QChar(c.unicode() - 0xFEE0);
        }
    }
    return key.toCaseFolded();
}

QVector<QStringList> titleWords(const QVector<QStringList> &pieces, const WordRules &rules, const JoinRule &rule)
{
    QStringList titleKeys;
    for (const QStringList &title : pieces) {
        // The pieces are put back together as the title, so they must include its spaces and
        // punctuation for the key to match the title's own.
        titleKeys.append(wordKey(title.join(QString())));
    }
    // This cancel test never says yes, so there is always a result to dereference.
    const Joined joined = *joinedTitleWords(pieces, titleKeys, Lists(rules), rule, [] { return false; });
    QVector<QStringList> words;
    for (const QVector<Token> &title : joined.words) {
        QStringList texts;
        for (const Token &word : title) {
            texts.append(word.text);
        }
        words.append(texts);
    }
    return words;
}

QStringList forbiddenWordsIn(const QString &text, const WordRules &rules)
{
    const QString key = wordKey(text);
    QStringList found;
    QSet<QString> seen;
    for (const Match &match : Lists(rules).forbiddenIn(key)) {
        // A word found again under the same key is left out; the spelling returned is that of its
        // first place.
        if (!seen.contains(key.mid(match.at, match.length))) {
            seen.insert(key.mid(match.at, match.length));
            found.append(text.mid(match.at, match.length));
        }
    }
    return found;
}

RootTable buildRootTable(const QStringList &titles, const Splitter &split, const WordRules &rules, const JoinRule &rule)
{
    return *buildRootTable(titles, split, rules, rule, [] { return false; });
}

std::optional<RootTable> buildRootTable(const QStringList &titles, const Splitter &splitter, const WordRules &rules,
                                        const JoinRule &rule, const Cancelled &cancelled)
{
    const Splitter split = keepingWhole(splitter, rules.sellerWords);
    QVector<QStringList> pieces;
    QStringList titleKeys;
    pieces.reserve(titles.size());
    for (const QString &title : titles) {
        if (cancelled()) {
            return std::nullopt;
        }
        pieces.append(split(title));
        titleKeys.append(wordKey(title));
    }
    const Lists lists(rules);
    std::optional<Joined> joined = joinedTitleWords(pieces, titleKeys, lists, rule, cancelled);
    if (!joined) {
        return std::nullopt;
    }

    // The words some title writes whole, looked for inside longer words. Not a part of a fused
    // word only (手机 of 手机/架): the splitter's 手机支架 elsewhere is one thing, not 手机 too.
    QSet<QString> standing;
    for (const QVector<Token> &title : joined->words) {
        if (cancelled()) {
            return std::nullopt;
        }
        for (const Token &word : title) {
            if (word.kind == Kind::Word || word.sellers) {
                standing.insert(word.key);
            }
        }
    }
    // Where each word that holds others holds them, found once per word.
    QHash<QString, QVector<Match>> heldBy;
    const auto held = [&](const QString &key) -> const QVector<Match> & {
        auto found = heldBy.find(key);
        if (found == heldBy.end()) {
            QVector<Match> matches;
            for (int length = int(key.size()) - 1; length >= 2; --length) {
                for (int at = 0; at + length <= key.size(); ++at) {
                    if (standing.contains(key.mid(at, length))) {
                        matches.append({at, length});
                    }
                }
            }
            found = heldBy.insert(key, matches);
        }
        return *found;
    };

    RootTable table;
    table.titleCount = int(titles.size());
    QVector<Row> rows;
    QHash<QString, int> rowOf;
    // The one-character words some title writes on their own, not only inside a word.
    QSet<QString> alone;
    // The words some title writes whole, not only as a part of a longer word (胶囊 of 胶囊伞).
    QSet<QString> whole;
    for (int t = 0; t < joined->words.size(); ++t) {
        if (cancelled()) {
            return std::nullopt;
        }
        QSet<QString> seen;
        const auto count = [&](const QString &key, const QString &text, bool forbidden) {
            if (seen.contains(key)) {
                return;
            }
            seen.insert(key);
            const auto row = rowOf.constFind(key);
            if (row == rowOf.constEnd()) {
                rowOf.insert(key, int(rows.size()));
                rows.append({Root{text,
                                  1,
                                  t + 1,
                                  forbidden || !lists.forbiddenIn(key).isEmpty(),
                                  {t},
                                  lists.sellers.contains(key)},
                             key});
            } else {
                ++rows[*row].root.titles;
                rows[*row].root.titleIndexes.append(t);
            }
        };
        for (const Token &word : joined->words.at(t)) {
            count(word.key, word.text, false);
            whole.insert(word.key);
            if (characterCount(word.key) == 1) {
                alone.insert(word.key);
            }
            for (const Match &part : word.inner) {
                count(word.key.mid(part.at, part.length), word.text.mid(part.at, part.length), false);
            }
            if (mayHoldOthers(word)) {
                for (const Match &match : held(word.key)) {
                    count(word.key.mid(match.at, match.length), word.text.mid(match.at, match.length), false);
                }
            }
        }
        // Whatever the splitting made of them (全球 + 首发), forbidden words have rows of their own.
        const QVector<Match> forbidden = lists.forbiddenIn(titleKeys.at(t));
        for (const Match &match : forbidden) {
            count(titleKeys.at(t).mid(match.at, match.length), titles.at(t).mid(match.at, match.length), true);
        }
        if (!forbidden.isEmpty()) {
            ++table.forbiddenTitles;
        }
    }
    QVector<bool> insideOnly;
    for (const Row &row : std::as_const(rows)) {
        // 灯 only ever in 吸顶灯 and 台灯 is the seller's category, already in those rows: a row of
        // its own only where some title writes it apart.
        const bool lone = characterCount(row.key) == 1 && (!lists.single.contains(row.key) || !alone.contains(row.key));
        // A red row stays whatever the seller says of its word: it is a warning.
        if (row.root.forbidden ||
            !(lone || lists.quiet.contains(row.key) || (lists.notRoots.contains(row.key) && !row.root.sellers))) {
            table.roots.append(row.root);
            insideOnly.append(!row.root.forbidden && !whole.contains(row.key));
        }
    }
    // Rows were made in order of first place, so a stable sort keeps ties in that order. A word
    // only ever part of longer words (功率 of 大功率, 胶囊 of 胶囊伞) adds no title to them: among
    // rows of as many titles it comes after the words some title writes whole.
    QVector<int> order(table.roots.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const Root &x = table.roots.at(a);
        const Root &y = table.roots.at(b);
        return x.titles != y.titles ? x.titles > y.titles : !insideOnly.at(a) && insideOnly.at(b);
    });
    QVector<Root> sorted;
    sorted.reserve(order.size());
    for (const int at : std::as_const(order)) {
        sorted.append(std::move(table.roots[at]));
    }
    table.roots = std::move(sorted);
    table.split = split;
    table.joins = joined->joins;
    return table;
}

QStringList wordsAsIn(const RootTable &table, const QString &text, const WordRules &rules)
{
    const QStringList pieces = table.split ? table.split(text) : QStringList{text};
    const Lists lists(rules);
    QVector<QVector<Token>> runs;
    appendRuns(tokensOf(pieces, lists), runs);
    QStringList rows;
    QSet<QString> rowKeys;
    for (const Root &root : table.roots) {
        rows.append(wordKey(root.word));
        rowKeys.insert(rows.constLast());
    }
    QStringList words;
    QSet<QString> seen;
    const auto add = [&](const QString &key, const QString &word) {
        if (!seen.contains(key)) {
            seen.insert(key);
            words.append(word);
        }
    };
    for (int r = 0; r < runs.size(); ++r) {
        QVector<Token> &run = runs[r];
        for (const Joins &joins : table.joins) {
            applyJoins(run, joins);
        }
        applyHeadsAndLeads(run, lists, rowKeys);
        fuseStrayCharacters(run, lists, r == 0);
        for (const Token &word : std::as_const(run)) {
            add(word.key, word.text);
            for (const Match &part : word.inner) {
                add(word.key.mid(part.at, part.length), word.text.mid(part.at, part.length));
            }
            // Looser than the table's count: a title holding 保温杯 holds 杯 for whoever checks it.
            if (!mayHoldRoots(word)) {
                continue;
            }
            for (const QString &row : std::as_const(rows)) {
                const int at = row.size() < word.key.size() ? int(word.key.indexOf(row)) : -1;
                if (at >= 0) {
                    add(row, word.text.mid(at, row.size()));
                }
            }
        }
    }
    return words;
}
