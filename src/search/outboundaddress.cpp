/*
 * Holds the site's constants and joins the update address by plain concatenation: "AB" and "12"
 * end as "/?qq=AB12".
 */
#include "outboundaddress.h"

const QString UpdateHost = QStringLiteral("www.korvela.example");
const QString GroupLink = QStringLiteral("http://www.korvela.example/qun/");

QString buildUpdateAddress(const QString &updateHost, const QString &softCode, const QString &version)
{
    return QStringLiteral("http://") + updateHost + QStringLiteral("/?qq=") + softCode + version;
}
