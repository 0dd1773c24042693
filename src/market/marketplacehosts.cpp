#include "marketplacehosts.h"

#include <QStringList>
#include <QUrl>

namespace {
// Registered domains only: every host under one of them is the marketplace's.
const QStringList &marketplaceDomains()
{
    static const QStringList domains{
        QStringLiteral("taobao.com"),
        QStringLiteral("tmall.com"),
        QStringLiteral("tmall.hk"),
        // The group's login and account pages that its login leads through.
        QStringLiteral("alipay.com"),
        QStringLiteral("alibaba.com"),
        // Where its verification pages are served from.
        QStringLiteral("alicdn.com"),
    };
    return domains;
}
} // namespace

bool isMarketplaceHost(const QString &host)
{
    QString name = host.toLower();
    if (name.startsWith(u'.')) {
        name.remove(0, 1);
    }
    if (name.endsWith(u'.')) {
        name.chop(1);
    }
    if (name.isEmpty()) {
        return false;
    }
    for (const QString &domain : marketplaceDomains()) {
        if (name == domain || name.endsWith(u'.' + domain)) {
            return true;
        }
    }
    return false;
}

bool isMarketplaceAddress(const QUrl &address)
{
    const QString scheme = address.scheme();
    return (scheme == u"http" || scheme == u"https") && isMarketplaceHost(address.host());
}
