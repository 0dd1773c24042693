#pragma once

#include "item.h"
#include "searchseams.h"
#include "wallrules.h"

#include <QString>
#include <QStringList>

/// True when href leads to an item page: it holds "item.htm?" exactly (letter case counts).
bool isItemLink(const QString &href);

/// The title a link's text gives: its first line longer than 15 UTF-16 code units, exactly as it
/// stands, or an empty text when no line is that long. Lines end at CR, LF, CR LF, U+2028, U+2029,
/// U+0085, VT and FF, so a product card gives the title line alone and no title holds a break.
QString titleOfLinkText(const QString &innerText);

/// The harvest of a document's links: the title of every item link that has one, each title once
/// (letter case ignored, the first kept), in document order.
QStringList titlesOfLinks(const QVector<LinkRecord> &links);

/// The items of a document's links: every item link and every ad's link to an item that has a
/// title, each item once (by its id, or its address without one), in document order, with what its
/// card says; page left 0. An item met as a result is the result's row, placed where that card is;
/// one met only through ads is marked an ad. Its shop is the text of the first link to a shop
/// after its links and before another item's, or else the card's last line when it ends like one.
Items itemsOfLinks(const QVector<LinkRecord> &links);

/// "共[N条]" for count lines.
QString totalText(int count);

/// Activity texts of the status bar.
QString processingText();
QString finishedText();
/// What the user is asked to do about a wall, and what shows when the wall window is closed unpassed.
QString wallText(WallKind kind);
QString unfinishedText();
/// What shows when the search page could not be opened, and when its page ended unexpectedly.
QString unreachableText();
QString rendererGoneText();
/// What shows when the search page was sent to host, a site not the marketplace's.
QString redirectedText(const QString &host);
