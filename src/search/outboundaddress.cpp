#include "outboundaddress.h"

#include <QUrl>

const QString UpdateHost = QStringLiteral("www.korvela.example");
const QString GroupLink = QStringLiteral("http://www.korvela.example/qun/");

QString buildUpdateAddress(const QString &updateHost, const QString &softCode, const QString &version)
{
    return QStringLiteral("http://") + updateHost + QStringLiteral("/?qq=") + softCode + version;
}

bool isWebAddress(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}
