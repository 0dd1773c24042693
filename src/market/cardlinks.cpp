#include "cardlinks.h"

#include "cardtext.h"

#include <QStringView>

namespace {
// The marketplace's own pages under tmall.com and tmall.hk; every other name there is a shop's.
const QString MarketplaceNames[] = {QStringLiteral("www"),   QStringLiteral("detail"), QStringLiteral("list"),
                                    QStringLiteral("login"), QStringLiteral("pages"),  QStringLiteral("s"),
                                    QStringLiteral("m"),     QStringLiteral("h5"),     QStringLiteral("mdetail")};

// The host of an absolute http(s) address, as the document gives its links; empty for any other.
// Read by hand: a page holds thousands of links, and a URL parse for each costs more than the card.
QStringView hostOf(QStringView href)
{
    qsizetype start = 0;
    if (href.startsWith(u"https://", Qt::CaseInsensitive)) {
        start = 8;
    } else if (href.startsWith(u"http://", Qt::CaseInsensitive)) {
        start = 7;
    } else {
        return {};
    }
    qsizetype end = start;
    while (end < href.size() && href.at(end) != u'/' && href.at(end) != u'?' && href.at(end) != u'#') {
        ++end;
    }
    QStringView authority = href.mid(start, end - start);
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at >= 0) {
        authority = authority.mid(at + 1);
    }
    const qsizetype colon = authority.indexOf(u':');
    return colon >= 0 ? authority.first(colon) : authority;
}

bool isDigits(QStringView text)
{
    if (text.isEmpty()) {
        return false;
    }
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

// The one label before domain in host ("abc" of "abc.tmall.com"); empty when host is not one label under it.
QStringView labelUnder(QStringView host, QStringView domain)
{
    if (host.size() <= domain.size() + 1 || !host.endsWith(domain, Qt::CaseInsensitive) ||
        host.at(host.size() - domain.size() - 1) != u'.') {
        return {};
    }
    const QStringView label = host.first(host.size() - domain.size() - 1);
    return label.contains(u'.') ? QStringView() : label;
}
} // namespace

bool isAdAddress(const QString &href)
{
    const QStringView host = hostOf(href);
    return host.compare(u"click.simba.taobao.com", Qt::CaseInsensitive) == 0 ||
           host.compare(u"mclick.simba.taobao.com", Qt::CaseInsensitive) == 0;
}

QString adItemIdOf(const QString &href)
{
    if (!isAdAddress(href)) {
        return {};
    }
    const QString id = itemIdOf(href);
    return isDigits(id) ? id : QString();
}

QString itemAddressOf(const QString &id)
{
    return QStringLiteral("https://item.taobao.com/item.htm?id=") + id;
}

bool isShopAddress(const QString &href)
{
    const QStringView host = hostOf(href);
    if (host.isEmpty()) {
        return false;
    }
    if (host.compare(u"store.taobao.com", Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QStringView taobao = labelUnder(host, u"taobao.com");
    if (taobao.size() > 4 && taobao.startsWith(u"shop", Qt::CaseInsensitive) && isDigits(taobao.mid(4))) {
        return true;
    }
    QStringView name = labelUnder(host, u"tmall.com");
    if (name.isEmpty()) {
        name = labelUnder(host, u"tmall.hk");
    }
    if (name.isEmpty()) {
        return false;
    }
    for (const QString &own : MarketplaceNames) {
        if (name.compare(own, Qt::CaseInsensitive) == 0) {
            return false;
        }
    }
    return true;
}
