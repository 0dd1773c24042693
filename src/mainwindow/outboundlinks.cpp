#include "outboundlinks.h"

#include <QDesktopServices>
#include <QUrl>

const QString UpdateHost = QStringLiteral("www.korvela.example");
const QString GroupLink = QStringLiteral("http://www.korvela.example/qun/");

QString buildUpdateAddress(const QString &updateHost, const QString &softCode, const QString &version)
{
    return QStringLiteral("http://") + updateHost + QStringLiteral("/?qq=") + softCode + version;
}

void openInDefaultBrowser(QWidget *, const QString &address)
{
    // TolerantMode leaves the address as written; nothing of it is re-encoded.
    QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
}
