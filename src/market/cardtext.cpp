#include "cardtext.h"

#include <QVarLengthArray>
#include <QtNumeric>

#include <array>

namespace {
const QString SalesEndings[] = {QStringLiteral("人付款"), QStringLiteral("人收货")};
// Words before a count that make it the sales: "月销1万+", "已售1000+".
const QString SalesBeginnings[] = {QStringLiteral("月销"), QStringLiteral("已售")};
// What may follow a count that begins with those words: "已售1000+件".
const QString CountUnits = QStringLiteral("件笔单");
// Words before the price that make it the price after a coupon or a subsidy; longest first.
const QString AfterCouponWords[] = {QStringLiteral("券后价"), QStringLiteral("券后"), QStringLiteral("补贴后"),
                                    QStringLiteral("到手价")};
// Their first characters: a line that begins with none of them and no currency sign is no price.
const QString AfterCouponStarts = QStringLiteral("券补到");

// Where a card says its item is.
struct Place
{
    enum Kind {
        Province,  // its city follows, on its line or the next
        WholeCity, // a city or region that stands alone
        Abroad,    // a place outside the provinces, as the card writes it
    };
    QString name;
    Kind kind;
};
const std::array<Place, 80> Places{{
    {QStringLiteral("北京"), Place::WholeCity},    {QStringLiteral("天津"), Place::WholeCity},
    {QStringLiteral("上海"), Place::WholeCity},    {QStringLiteral("重庆"), Place::WholeCity},
    {QStringLiteral("香港"), Place::WholeCity},    {QStringLiteral("澳门"), Place::WholeCity},
    {QStringLiteral("河北"), Place::Province},     {QStringLiteral("山西"), Place::Province},
    {QStringLiteral("辽宁"), Place::Province},     {QStringLiteral("吉林"), Place::Province},
    {QStringLiteral("黑龙江"), Place::Province},   {QStringLiteral("江苏"), Place::Province},
    {QStringLiteral("浙江"), Place::Province},     {QStringLiteral("安徽"), Place::Province},
    {QStringLiteral("福建"), Place::Province},     {QStringLiteral("江西"), Place::Province},
    {QStringLiteral("山东"), Place::Province},     {QStringLiteral("河南"), Place::Province},
    {QStringLiteral("湖北"), Place::Province},     {QStringLiteral("湖南"), Place::Province},
    {QStringLiteral("广东"), Place::Province},     {QStringLiteral("海南"), Place::Province},
    {QStringLiteral("四川"), Place::Province},     {QStringLiteral("贵州"), Place::Province},
    {QStringLiteral("云南"), Place::Province},     {QStringLiteral("陕西"), Place::Province},
    {QStringLiteral("甘肃"), Place::Province},     {QStringLiteral("青海"), Place::Province},
    {QStringLiteral("台湾"), Place::Province},     {QStringLiteral("内蒙古"), Place::Province},
    {QStringLiteral("广西"), Place::Province},     {QStringLiteral("西藏"), Place::Province},
    {QStringLiteral("宁夏"), Place::Province},     {QStringLiteral("新疆"), Place::Province},
    {QStringLiteral("海外"), Place::Abroad},       {QStringLiteral("中国香港"), Place::Abroad},
    {QStringLiteral("中国澳门"), Place::Abroad},   {QStringLiteral("中国台湾"), Place::Abroad},
    {QStringLiteral("美国"), Place::Abroad},       {QStringLiteral("英国"), Place::Abroad},
    {QStringLiteral("法国"), Place::Abroad},       {QStringLiteral("德国"), Place::Abroad},
    {QStringLiteral("意大利"), Place::Abroad},     {QStringLiteral("西班牙"), Place::Abroad},
    {QStringLiteral("葡萄牙"), Place::Abroad},     {QStringLiteral("荷兰"), Place::Abroad},
    {QStringLiteral("比利时"), Place::Abroad},     {QStringLiteral("瑞士"), Place::Abroad},
    {QStringLiteral("瑞典"), Place::Abroad},       {QStringLiteral("丹麦"), Place::Abroad},
    {QStringLiteral("挪威"), Place::Abroad},       {QStringLiteral("芬兰"), Place::Abroad},
    {QStringLiteral("奥地利"), Place::Abroad},     {QStringLiteral("爱尔兰"), Place::Abroad},
    {QStringLiteral("希腊"), Place::Abroad},       {QStringLiteral("波兰"), Place::Abroad},
    {QStringLiteral("捷克"), Place::Abroad},       {QStringLiteral("俄罗斯"), Place::Abroad},
    {QStringLiteral("日本"), Place::Abroad},       {QStringLiteral("韩国"), Place::Abroad},
    {QStringLiteral("泰国"), Place::Abroad},       {QStringLiteral("越南"), Place::Abroad},
    {QStringLiteral("新加坡"), Place::Abroad},     {QStringLiteral("马来西亚"), Place::Abroad},
    {QStringLiteral("印度尼西亚"), Place::Abroad}, {QStringLiteral("印度"), Place::Abroad},
    {QStringLiteral("菲律宾"), Place::Abroad},     {QStringLiteral("斯里兰卡"), Place::Abroad},
    {QStringLiteral("以色列"), Place::Abroad},     {QStringLiteral("土耳其"), Place::Abroad},
    {QStringLiteral("阿联酋"), Place::Abroad},     {QStringLiteral("澳大利亚"), Place::Abroad},
    {QStringLiteral("新西兰"), Place::Abroad},     {QStringLiteral("加拿大"), Place::Abroad},
    {QStringLiteral("墨西哥"), Place::Abroad},     {QStringLiteral("巴西"), Place::Abroad},
    {QStringLiteral("智利"), Place::Abroad},       {QStringLiteral("阿根廷"), Place::Abroad},
    {QStringLiteral("南非"), Place::Abroad},       {QStringLiteral("蒙古"), Place::Abroad},
}};
// A place line is short: a province, a blank and a city at most.
constexpr int MaxPlaceLength = 12;
constexpr int MaxCityLength = 6;
constexpr int MaxShopLength = 40;

// How shops' names end: 旗舰店, 专营店 and the like end in 店, 工坊 in 坊.
const QString ShopEndings = QStringLiteral("店坊馆铺堂家阁斋庄社厂行屋园居号");
// Words of the service tags that may follow the place, never part of a city's name.
const QString TagWords[] = {
    QStringLiteral("包邮"), QStringLiteral("退"),   QStringLiteral("险"),   QStringLiteral("券"),
    QStringLiteral("赠"),   QStringLiteral("减"),   QStringLiteral("折"),   QStringLiteral("返"),
    QStringLiteral("货"),   QStringLiteral("送"),   QStringLiteral("款"),   QStringLiteral("正品"),
    QStringLiteral("补贴"), QStringLiteral("官方"), QStringLiteral("进口"), QStringLiteral("直邮"),
    QStringLiteral("直发"), QStringLiteral("代购"), QStringLiteral("原装"),
};
// Lines that mark a card or a shop and name none, though some end like a shop's name.
const QString BadgeLines[] = {
    QStringLiteral("金牌卖家"), QStringLiteral("源头厂家"), QStringLiteral("源头工厂"), QStringLiteral("淘工厂"),
    QStringLiteral("天猫"),     QStringLiteral("天猫国际"), QStringLiteral("旗舰店"),   QStringLiteral("官方旗舰店"),
    QStringLiteral("专营店"),   QStringLiteral("专卖店"),   QStringLiteral("企业店"),   QStringLiteral("品牌店"),
    QStringLiteral("工厂店"),   QStringLiteral("直营店"),   QStringLiteral("好店"),     QStringLiteral("品质好店"),
    QStringLiteral("实力商家"), QStringLiteral("店铺"),     QStringLiteral("进店"),     QStringLiteral("进入店铺"),
    QStringLiteral("进店逛逛"), QStringLiteral("进店看看"),
};

// Full-width forms (U+FF01 to U+FF5E) as the ASCII they stand for: "￥５９" reads as "¥59".
char16_t narrow(QChar c)
{
    const char16_t u = c.unicode();
    return u >= 0xFF01 && u <= 0xFF5E ? char16_t(u - 0xFEE0) : u;
}

bool isDigitChar(QChar c)
{
    const char16_t u = narrow(c);
    return u >= u'0' && u <= u'9';
}

bool isNumberChar(QChar c)
{
    const char16_t u = narrow(c);
    return (u >= u'0' && u <= u'9') || u == u'.' || u == u',';
}

// The yen sign has a narrow and a fullwidth form, and either may open a price.
bool isCurrencySign(QChar c)
{
    return c == QChar(0x00A5) || c == QChar(0xFFE5);
}

bool isRangeSign(QChar c)
{
    const char16_t u = narrow(c);
    return u == u'-' || u == u'~' || c == u'至' || c == QChar(0x2013) || c == QChar(0x2014);
}

// Characters a card puts in place of digits it hides: "¥7??".
bool isMaskChar(QChar c)
{
    const char16_t u = narrow(c);
    return u == u'?' || u == u'*' || u == u'x' || u == u'X';
}

qsizetype numberLength(QStringView text)
{
    qsizetype n = 0;
    while (n < text.size() && isNumberChar(text.at(n))) {
        ++n;
    }
    return n;
}

// A plain decimal number ("129", "129.00", "1,299.00", "５９"); none for anything else.
std::optional<double> numberOf(QStringView text)
{
    if (text.isEmpty()) {
        return std::nullopt;
    }
    QVarLengthArray<char, 32> digits;
    bool point = false;
    bool anyDigit = false;
    for (const QChar c : text) {
        const char16_t u = narrow(c);
        if (u >= u'0' && u <= u'9') {
            digits.append(char(u));
            anyDigit = true;
        } else if (u == u'.' && !point) {
            digits.append('.');
            point = true;
        } else if (u != u',') {
            return std::nullopt;
        }
    }
    if (!anyDigit) {
        return std::nullopt;
    }
    digits.append('\0');
    bool ok = false;
    const double number = QByteArrayView(digits.constData()).toDouble(&ok);
    // Too many digits for a double is no number either.
    if (!ok || !qIsFinite(number)) {
        return std::nullopt;
    }
    return number;
}

// A whole count as a card writes it: "5000+", "1.5万+", "16199"; none above MaxCardSales.
std::optional<qint64> countOf(QStringView text)
{
    text = text.trimmed();
    if (!text.isEmpty() && narrow(text.back()) == u'+') {
        text.chop(1);
    }
    double scale = 1;
    if (!text.isEmpty() && text.back() == u'万') {
        text.chop(1);
        scale = 10000;
    }
    const std::optional<double> number = numberOf(text);
    if (!number) {
        return std::nullopt;
    }
    const double count = *number * scale;
    // Also what keeps qRound64 within its range: a text of many digits is no card's count.
    if (!(count <= double(MaxCardSales))) {
        return std::nullopt;
    }
    return qRound64(count);
}

std::optional<qint64> salesOf(QStringView line, qsizetype *textStart)
{
    for (const QString &ending : SalesEndings) {
        if (!line.endsWith(ending)) {
            continue;
        }
        const qsizetype end = line.size() - ending.size();
        qsizetype start = end;
        while (start > 0 &&
               (line.at(start - 1).isSpace() || narrow(line.at(start - 1)) == u'+' || line.at(start - 1) == u'万')) {
            --start;
        }
        while (start > 0 && isNumberChar(line.at(start - 1))) {
            --start;
        }
        const std::optional<qint64> count = countOf(line.mid(start, end - start));
        if (count && textStart) {
            *textStart = start;
        }
        return count;
    }
    for (const QString &beginning : SalesBeginnings) {
        // A plain scan, cheaper than a search for a word: every line of every card comes here.
        qsizetype at = -1;
        for (qsizetype i = 1; i < line.size(); ++i) {
            if (line.at(i) == beginning.back() && line.at(i - 1) == beginning.front()) {
                at = i - 1;
                break;
            }
        }
        if (at < 0) {
            continue;
        }
        QStringView count = line.mid(at + beginning.size()).trimmed();
        if (!count.isEmpty() && CountUnits.contains(count.back())) {
            count.chop(1);
        }
        const std::optional<qint64> sales = countOf(count);
        if (sales && textStart) {
            *textStart = at;
        }
        return sales;
    }
    return std::nullopt;
}

const Place *placeOf(QStringView line)
{
    // The longest name that begins the line: 印度尼西亚 before 印度.
    const Place *found = nullptr;
    for (const Place &place : Places) {
        if (place.name.front() == line.front() && line.startsWith(place.name) &&
            (!found || place.name.size() > found->name.size())) {
            found = &place;
        }
    }
    return found;
}

bool isBadge(QStringView line)
{
    for (const QString &badge : BadgeLines) {
        if (line.size() == badge.size() && line == badge) {
            return true;
        }
    }
    // "10年老店", "5年店".
    qsizetype digits = 0;
    while (digits < line.size() && isDigitChar(line.at(digits))) {
        ++digits;
    }
    const QStringView rest = line.mid(digits);
    return digits > 0 && (rest == u"年老店" || rest == u"年店");
}

bool endsLikeShop(QStringView line)
{
    if (line.size() > MaxShopLength) {
        return false;
    }
    // A number after the name tells a seller's shops apart ("枸杞店2").
    while (!line.isEmpty() && line.back().unicode() < 128 && line.back().isDigit()) {
        line.chop(1);
    }
    return !line.isEmpty() && ShopEndings.contains(line.back());
}

bool looksLikeShop(QStringView line)
{
    return endsLikeShop(line) && !isBadge(line);
}

bool looksLikeCity(QStringView line)
{
    if (line.isEmpty() || line.size() > MaxCityLength || endsLikeShop(line) || isBadge(line)) {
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

Lines cardLines(QStringView text)
{
    Lines lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    while (start <= size) {
        qsizetype end = start;
        while (end < size && !isLineBreak(text.at(end))) {
            ++end;
        }
        const QStringView line = text.mid(start, end - start).trimmed();
        if (!line.isEmpty()) {
            lines.append(line);
        }
        start = end + 1;
    }
    return lines;
}

// The price words that begin at lines[i], over as many lines as the card's elements split them.
struct PriceWords
{
    std::optional<double> price; // none when the card hides it
    QString text;
    bool afterCoupon = false;
    qsizetype lastLine = 0;
    QStringView rest; // what follows the price on its last line: the sales, often
};

std::optional<PriceWords> priceWordsAt(const Lines &lines, qsizetype i)
{
    PriceWords words;
    QStringView line = lines.at(i);
    if (!isCurrencySign(line.front()) && !AfterCouponStarts.contains(line.front())) {
        return std::nullopt;
    }
    for (const QString &coupon : AfterCouponWords) {
        if (line.startsWith(coupon)) {
            words.afterCoupon = true;
            words.text = coupon;
            line = line.mid(coupon.size()).trimmed();
            break;
        }
    }
    if (line.isEmpty() && i + 1 < lines.size()) {
        line = lines.at(++i);
    }
    if (line.isEmpty() || !isCurrencySign(line.front())) {
        return std::nullopt;
    }
    words.text += line.front();
    QStringView rest = line.mid(1).trimmed();
    if (rest.isEmpty() && i + 1 < lines.size()) {
        rest = lines.at(++i);
    }
    qsizetype length = numberLength(rest);
    QString number = rest.first(length).toString();
    // The cents may stand in an element, and so on a line, of their own.
    if (length == rest.size() && !number.contains(u'.') && i + 1 < lines.size() &&
        narrow(lines.at(i + 1).front()) == u'.' && numberLength(lines.at(i + 1)) == lines.at(i + 1).size()) {
        number += lines.at(++i);
        rest = lines.at(i);
        length = rest.size();
    }
    words.text += number;
    QStringView after = rest.mid(length);
    if (!after.isEmpty() && isMaskChar(after.front())) {
        // "¥7??": the line is the price's, and says none.
        words.text += after;
        words.lastLine = i;
        return words;
    }
    words.price = numberOf(number);
    // The high end of a range, on the line or the next: the price is its low end.
    if (after.isEmpty() && i + 1 < lines.size() && isRangeSign(lines.at(i + 1).front())) {
        after = lines.at(++i);
    }
    const QStringView range = after.trimmed();
    if (!range.isEmpty() && isRangeSign(range.front())) {
        QStringView high = range.mid(1).trimmed();
        if (!high.isEmpty() && isCurrencySign(high.front())) {
            high = high.mid(1).trimmed();
        }
        const qsizetype highLength = numberLength(high);
        if (highLength > 0) {
            const QStringView behind = high.mid(highLength);
            words.text += after.first(behind.data() - after.data());
            after = behind;
        }
    }
    // "¥59起": from 59.
    if (after.isEmpty() && i + 1 < lines.size() && lines.at(i + 1) == u"起") {
        after = lines.at(++i);
    }
    after = after.trimmed();
    if (after.startsWith(u'起')) {
        words.text += u'起';
        after = after.mid(1).trimmed();
    }
    words.rest = after;
    words.lastLine = i;
    return words;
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
    qsizetype first = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i) == titleLine) {
            first = i + 1;
            break;
        }
    }
    const auto takeSales = [&figures](QStringView line) {
        qsizetype start = 0;
        if (const std::optional<qint64> sales = salesOf(line, &start)) {
            figures.sales = sales;
            figures.salesText = line.mid(start).toString();
            return true;
        }
        return false;
    };
    // The lines read as price, sales or place; the shop is the last line only when it is none of them.
    bool afterCoupon = false;
    qsizetype lastTaken = -1;
    for (qsizetype i = first; i < lines.size(); ++i) {
        if (const std::optional<PriceWords> words = priceWordsAt(lines, i)) {
            // The first price the card shows, unless a price after a coupon comes later: that is what a buyer pays.
            if (words->price && (!figures.price || (words->afterCoupon && !afterCoupon))) {
                figures.price = words->price;
                figures.priceText = words->text;
                afterCoupon = words->afterCoupon;
            }
            if (!words->rest.isEmpty() && !figures.sales) {
                takeSales(words->rest);
            }
            i = lastTaken = words->lastLine;
            continue;
        }
        const QStringView line = lines.at(i);
        if (!figures.sales && takeSales(line)) {
            lastTaken = i;
            continue;
        }
        if (figures.region.isEmpty() && line.size() <= MaxPlaceLength && !looksLikeShop(line)) {
            if (const Place *place = placeOf(line)) {
                const QStringView city = line.mid(place->name.size()).trimmed();
                // Abroad, the line is the place alone or with its city: "美国进口" is a tag.
                if (place->kind != Place::Abroad || city.isEmpty() || looksLikeCity(city)) {
                    figures.region = place->name;
                    if (!city.isEmpty()) {
                        figures.region += u' ' + city.toString();
                    } else if (place->kind == Place::Province && i + 1 < lines.size() &&
                               looksLikeCity(lines.at(i + 1))) {
                        figures.region += u' ' + lines.at(++i).toString();
                    }
                    lastTaken = i;
                    continue;
                }
            }
        }
    }
    qsizetype last = lines.size() - 1;
    while (last > lastTaken && last >= first && isBadge(lines.at(last))) {
        --last;
    }
    if (last >= first && last > lastTaken && looksLikeShop(lines.at(last))) {
        figures.shop = lines.at(last).toString();
    }
    return figures;
}

QString shopNameOfLinkText(const QString &innerText)
{
    QString name;
    for (const QStringView line : cardLines(innerText)) {
        if (!isBadge(line)) {
            if (!name.isEmpty()) {
                name += u' ';
            }
            name += line;
        }
    }
    return name;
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
