#pragma once

#include <QString>

#include <optional>

/// True for the characters that end a line of a link's text: CR, LF, VT, FF, U+0085, U+2028, U+2029.
bool isLineBreak(QChar c);

/// A card's sales above this are no figure: no card counts that many, and the sums stay far from overflow.
constexpr qint64 MaxCardSales = 1'000'000'000'000;

/// What a result card's text says of its item beside the title.
struct CardFigures
{
    std::optional<double> price;
    QString priceText; // as the card wrote it: "券后¥59", "¥99-199"
    std::optional<qint64> sales;
    QString salesText;
    QString region;
    QString shop;
};

/// The figures of a card from the lines after its title line, read by their own shapes, since the
/// marketplace renames its classes with every deploy:
/// - the price is the number after "¥" or "￥" (on the same line or the next, full-width digits too),
///   the low end of a range ("¥99-199"), "¥59起" 59, and the price after a coupon ("券后¥59",
///   "补贴后¥59") before any other; a masked price ("¥7??") is none;
/// - the sales a line ending in 人付款 or 人收货, or one of 月销 or 已售 and a count ("1.5万+" is
///   15000), also after the price on its line; a count above MaxCardSales is none;
/// - the place a line beginning with a province name, the city on it or on the next line, or with a
///   place abroad as the card writes it (美国, 中国香港, 海外);
/// - the shop the last line when it ends like a shop's name (店, 馆, 工坊 …), badges below it
///   (金牌卖家, 旗舰店 alone) skipped, since a badge is never a shop.
/// A text of the title alone gives none.
CardFigures cardFigures(const QString &innerText, const QString &title);

/// The sales a line counts: "5000+人付款" 5000, "1万+人收货" 10000, "16199人付款" 16199, "月销1万+"
/// 10000, "已售1000+" 1000; none for other lines. textStart is set to where the card's words of the
/// count begin in line.
std::optional<qint64> salesOfLine(const QString &line, qsizetype *textStart = nullptr);

/// The shop's name a link to a shop gives: its text whole, its lines joined by a space, badge lines
/// ("天猫", "进店") left out; empty when nothing else is left.
QString shopNameOfLinkText(const QString &innerText);

/// The value of the id= parameter of an address; empty without one.
QString itemIdOf(const QString &href);
