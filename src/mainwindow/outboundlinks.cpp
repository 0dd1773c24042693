#include "outboundlinks.h"

#include <QDesktopServices>
#include <QUrl>

void openInDefaultBrowser(const QString &address)
{
    // TolerantMode leaves the address as written; nothing of it is re-encoded.
    QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
}

void openFolder(const QString &folder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}
