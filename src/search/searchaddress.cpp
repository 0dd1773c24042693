/*
 * Builds the search address and names the blank page; a keyword "a&b" travels as "a%26b", pure
 * ASCII, so fromLatin1 loses nothing of it.
 */
#include "searchaddress.h"

#include <QUrl>

const QString SearchHost = QStringLiteral("s.taobao.com");

QString buildSearchAddress(const QString &searchHost, const QString &keyword)
{
    return QStringLiteral("http://") + searchHost +
           QStringLiteral("/search?initiative_id=staobaoz_&js=1&style=list&q=") +
           QString::fromLatin1(QUrl::toPercentEncoding(keyword)) + QStringLiteral("&stats_click=search_radio_all%3A1");
}

QString blankAddress()
{
    return QStringLiteral("about:blank");
}
