/*
 * Builds an HTML page of numbered item links, each followed by a shop link with the same id.
 */
#include "fixturepages.h"

QString itemTitle(int index, int distinct)
{
    // With distinct 3, index 7 gives "lot 00001"; distinct is a divisor, so it must not be zero.
    return QStringLiteral("Ningxia goji berries, lot %1").arg(index % distinct, 5, 10, QLatin1Char('0'));
}

QByteArray itemLinksPage(int count, int distinct, const QByteArray &extraBody)
{
    QByteArray page = "<!DOCTYPE html><html><head><meta charset='utf-8'><title>items</title></head><body>\n";
    page.reserve(count * 90 + 200);
    for (int i = 0; i < count; ++i) {
        page += "<div><a href='/item.htm?id=" + QByteArray::number(i) + "'>" + itemTitle(i, distinct).toUtf8() +
                "</a> <a href='/shop?id=" + QByteArray::number(i) + "'>shop</a></div>\n";
    }
    page += extraBody + "</body></html>\n";
    return page;
}
