/*
 * Reads price, sales, place and shop out of the plain text of a result card, and the item id out
 * of its link. The text is cut into trimmed lines, and those after the title are tried in turn as
 * price, sales and place; the first line that fits fills each figure. The shop has no mark of its
 * own, so it is judged last, from the final line alone. What can't be read stays unset.
 */
#include "cardtext.h"

#include <QVarLengthArray>

#include <array>

namespace {
const QString SalesEndings[] = {QStringLiteral("人付款"), QStringLiteral("人收货")};

// Provinces, with the regions and cities that stand as one (no city line follows those).
struct Province
{
    QString name;
    bool wholeCity;
};
const std::array<Province, 35> Provinces{{
    {QStringLiteral("北京"), true},  {QStringLiteral("天津"), true},    {QStringLiteral("上海"), true},
    {QStringLiteral("重庆"), true},  {QStringLiteral("香港"), true},    {QStringLiteral("澳门"), true},
    {QStringLiteral("河北"), false}, {QStringLiteral("山西"), false},   {QStringLiteral("辽宁"), false},
    {QStringLiteral("吉林"), false}, {QStringLiteral("黑龙江"), false}, {QStringLiteral("江苏"), false},
    {QStringLiteral("浙江"), false}, {QStringLiteral("安徽"), false},   {QStringLiteral("福建"), false},
    {QStringLiteral("江西"), false}, {QStringLiteral("山东"), false},   {QStringLiteral("河南"), false},
    {QStringLiteral("湖北"), false}, {QStringLiteral("湖南"), false},   {QStringLiteral("广东"), false},
    {QStringLiteral("海南"), false}, {QStringLiteral("四川"), false},   {QStringLiteral("贵州"), false},
    {QStringLiteral("云南"), false}, {QStringLiteral("陕西"), false},   {QStringLiteral("甘肃"), false},
    {QStringLiteral("青海"), false}, {QStringLiteral("台湾"), false},   {QStringLiteral("内蒙古"), false},
    {QStringLiteral("广西"), false}, {QStringLiteral("西藏"), false},   {QStringLiteral("宁夏"), false},
    {QStringLiteral("新疆"), false}, {QStringLiteral("海外"), true},
}};
// A place line is short: a province, a blank and a city at most.
constexpr int MaxPlaceLength = 12;
constexpr int MaxCityLength = 6;
constexpr int MaxShopLength = 40;

// How shops' names end: 旗舰店, 专营店 and the like end in 店, 工坊 in 坊.
const QString ShopEndings = QStringLiteral("店坊馆铺堂家阁斋庄社厂行屋园居号");
// Words of the service tags that may follow the place, never part of a city's name.
const QString TagWords[] = {QStringLiteral("包邮"), QStringLiteral("退"),  QStringLiteral("险"), QStringLiteral("券"),
                            QStringLiteral("赠"),   QStringLiteral("减"),  QStringLiteral("折"), QStringLiteral("返"),
                            QStringLiteral("货"),   QStringLiteral("送"),  QStringLiteral("款"), QStringLiteral("正品"),
                            QStringLiteral("补贴"), QStringLiteral("官方")};

// The yen sign has a narrow and a fullwidth form, and either may open a price.
bool isCurrencySign(QChar c)
{
    return c == QChar(0x00A5) || c == QChar(0xFFE5);
}

// A plain decimal number ("129", "129.00", "1,299.00"); none for anything else.
std::optional<double> numberOf(QStringView text)
{
    if (text.isEmpty()) {
        return std::nullopt;
    }
    QVarLengthArray<char, 32> digits;
    bool point = false;
    bool anyDigit = false;
    for (const QChar c : text) {
        // isDigit() also accepts the digits of other scripts; the limit to ASCII keeps the cast to
        // char exact.
        if (c.isDigit() && c.unicode() < 128) {
            digits.append(char(c.unicode()));
            anyDigit = true;
        } else if (c == u'.' && !point) {
            digits.append('.');
            point = true;
        } else if (c != u',') {
            // A second point ends up here too, so "1.2.3" is no number. Commas are dropped
            // wherever they stand: "1,299.00" is read as 1299.
            return std::nullopt;
        }
    }
    if (!anyDigit) {
        return std::nullopt;
    }
    // The buffer is read back as a C string, which needs its end marked.
    digits.append('\0');
    return QByteArrayView(digits.constData()).toDouble();
}

const Province *provinceOf(QStringView line)
{
    for (const Province &province : Provinces) {
        if (line.startsWith(province.name)) {
            return &province;
        }
    }
    return nullptr;
}

bool looksLikeShop(QStringView line)
{
    if (line.size() > MaxShopLength) {
        return false;
    }
    // A number after the name tells a seller's shops apart ("枸杞店2").
    while (!line.isEmpty() && line.back().unicode() < 128 && line.back().isDigit()) {
        line.chop(1);
    }
    // "枸杞店2" has lost its 2 by now and passes on 店. A line of digits alone is empty here and is no
    // shop.
    return !line.isEmpty() && ShopEndings.contains(line.back());
}

// Judges a line that follows a bare province name, where a shop or a service tag could stand just
// as well as a city. Only short, purely Chinese text that is neither of those passes.
bool looksLikeCity(QStringView line)
{
    if (line.isEmpty() || line.size() > MaxCityLength || looksLikeShop(line)) {
        return false;
    }
    for (const QChar c : line) {
        if (c.script() != QChar::Script_Han) {
            return false;
        }
    }
    for (const QString &word : TagWords) {
        if (line.contains(word)) {
            return false;
        }
    }
    return true;
}

using Lines = QVarLengthArray<QStringView, 16>;

// The lines are views into the given text, which must outlive them. Blank lines are dropped, so
// "\r\n" counts as one break and callers may take front() and back() of each line unchecked.
Lines cardLines(const QString &text)
{
    Lines lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    while (start <= size) {
        qsizetype end = start;
        while (end < size && !isLineBreak(text.at(end))) {
            ++end;
        }
        const QStringView line = QStringView(text).mid(start, end - start).trimmed();
        if (!line.isEmpty()) {
            lines.append(line);
        }
        start = end + 1;
    }
    return lines;
}

// Works backwards from the ending: blanks, a plus sign and 万 are stripped, then the digits before
// them are collected. "已售1.5万+人付款" leaves "1.5", times 10000, so 15000, and textStart becomes 2,
// where the number begins. Without an ending or a number there is no result and textStart is left
// untouched.
std::optional<qint64> salesOf(QStringView line, qsizetype *textStart)
{
    qsizetype end = -1;
    for (const QString &ending : SalesEndings) {
        if (line.endsWith(ending)) {
            end = line.size() - ending.size();
            break;
        }
    }
    if (end < 0) {
        return std::nullopt;
    }
    while (end > 0 && line.at(end - 1).isSpace()) {
        --end;
    }
    if (end > 0 && line.at(end - 1) == u'+') {
        --end;
    }
    const bool tenThousands = end > 0 && line.at(end - 1) == u'万';
    if (tenThousands) {
        --end;
    }
    qsizetype start = end;
    while (start > 0 && ((line.at(start - 1).isDigit() && line.at(start - 1).unicode() < 128) ||
                         line.at(start - 1) == u'.' || line.at(start - 1) == u',')) {
        --start;
    }
    const std::optional<double> number = numberOf(line.mid(start, end - start));
    if (!number) {
        return std::nullopt;
    }
    if (textStart) {
        *textStart = start;
    }
    return qRound64(tenThousands ? *number * 10000 : *number);
}
} // namespace

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case 0x000B: // VT
    case 0x000C: // FF
    case 0x0085: // NEL
    case 0x2028: // LINE SEPARATOR
    case 0x2029: // PARAGRAPH SEPARATOR
        return true;
    default:
        return false;
    }
}

std::optional<qint64> salesOfLine(const QString &line, qsizetype *textStart)
{
    return salesOf(line, textStart);
}

CardFigures cardFigures(const QString &innerText, const QString &title)
{
    CardFigures figures;
    const Lines lines = cardLines(innerText);
    const QStringView titleLine = QStringView(title).trimmed();
    // Lines up to and including the title are skipped, so a title is never taken for a figure. If
    // the title isn't found, reading starts at the first line.
    qsizetype first = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i) == titleLine) {
            first = i + 1;
            break;
        }
    }
    // The lines read as price, sales or place; the shop is the last line only when it is none of them.
    qsizetype lastTaken = -1;
    for (qsizetype i = first; i < lines.size(); ++i) {
        const QStringView line = lines.at(i);
        // The sign, the number and the cents may be spread over three lines: "¥", "129", ".00" are
        // joined to "129.00", and i moves past the lines used up. If the number can't be read, the
        // price stays unset and a later line with a sign may still give it.
        if (!figures.price && isCurrencySign(line.front())) {
            QStringView rest = line.mid(1).trimmed();
            if (rest.isEmpty() && i + 1 < lines.size()) {
                rest = lines.at(++i);
            }
            QString number = rest.toString();
            // The cents may stand in an element, and so on a line, of their own.
            if (i + 1 < lines.size() && lines.at(i + 1).startsWith(u'.') && !number.contains(u'.')) {
                number += lines.at(++i);
            }
            figures.price = numberOf(number);
            lastTaken = i;
            continue;
        }
        qsizetype salesStart = 0;
        if (!figures.sales) {
            if (const std::optional<qint64> sales = salesOf(line, &salesStart)) {
                figures.sales = sales;
                // Keeps the wording from the number on, with 万 and the plus sign that the rounded
                // figure loses.
                figures.salesText = line.mid(salesStart).toString();
                lastTaken = i;
                continue;
            }
        }
        // The shop test keeps a name such as "北京枸杞店" from being read as a place. "广东深圳", "广东 深圳"
        // and "广东" followed by a line "深圳" all give "广东 深圳"; after "北京" the next line is left
        // alone.
        if (figures.region.isEmpty() && line.size() <= MaxPlaceLength && !looksLikeShop(line)) {
            if (const Province *province = provinceOf(line)) {
                const QStringView city = line.mid(province->name.size()).trimmed();
                figures.region = province->name;
                if (!city.isEmpty()) {
                    figures.region += u' ' + city.toString();
                } else if (!province->wholeCity && i + 1 < lines.size() && looksLikeCity(lines.at(i + 1))) {
                    figures.region += u' ' + lines.at(++i).toString();
                }
                lastTaken = i;
                continue;
            }
        }
    }
    // The first test fails when the title is the last line or there are no lines, which also
    // guards back(). The second leaves out a last line already used for another figure.
    if (lines.size() > first && lastTaken < lines.size() - 1 && looksLikeShop(lines.back())) {
        figures.shop = lines.back().toString();
    }
    return figures;
}

QString itemIdOf(const QString &href)
{
    qsizetype at = 0;
    while ((at = href.indexOf(QStringLiteral("id="), at)) >= 0) {
        // The name must be exactly id, so the character before it has to open a parameter. In
        // "?pid=5&id=42#x" the hit inside pid is passed over and the result is "42".
        if (at > 0 && (href.at(at - 1) == u'?' || href.at(at - 1) == u'&')) {
            const qsizetype start = at + 3;
            qsizetype end = start;
            while (end < href.size() && href.at(end) != u'&' && href.at(end) != u'#') {
                ++end;
            }
            return href.mid(start, end - start);
        }
        // Without this step the next search would find the same hit again and never end.
        at += 3;
    }
    return {};
}
