#pragma once

#include <QString>

#include <optional>

/// True for the characters that end a line of a link's text: CR, LF, VT, FF, U+0085, U+2028, U+2029.
bool isLineBreak(QChar c);

/// What a result card's text says of its item beside the title.
struct CardFigures
{
    std::optional<double> price;
    std::optional<qint64> sales;
    QString salesText;
    QString region;
    QString shop;
};

/// The figures of a card from the lines after its title line, read by their own shapes, since the
/// marketplace renames its classes with every deploy: the price is the number after "¥" (on the
/// same line or the next), the sales a line ending in 人付款 or 人收货 ("1.5万+人付款" is 15000),
/// the place a line beginning with a province name with the city on it or on the next line, the
/// shop the last line when it ends like a shop's name (店, 馆, 工坊 …). A text of the title alone
/// gives none.
CardFigures cardFigures(const QString &innerText, const QString &title);

/// The sales a line counts: "5000+人付款" 5000, "1万+人收货" 10000, "16199人付款" 16199; none for
/// other lines. textStart is set to where the count begins in line.
std::optional<qint64> salesOfLine(const QString &line, qsizetype *textStart = nullptr);

/// The value of the id= parameter of an address; empty without one.
QString itemIdOf(const QString &href);
