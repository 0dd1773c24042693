#include "wallrules.h"

#include <QUrl>

bool isVerificationAddress(const QUrl &address)
{
    const QString text = address.toString(QUrl::FullyEncoded);
    return text.contains(QStringLiteral("_____tmd_____")) || text.contains(QStringLiteral("/punish"));
}

WallKind wallKindOf(const QUrl &page, const QUrl &searchAddress, bool verificationFrameSeen)
{
    if (verificationFrameSeen || isVerificationAddress(page)) {
        return WallKind::Verification;
    }
    const bool web = page.scheme() == u"http" || page.scheme() == u"https";
    if (!web) {
        return WallKind::None;
    }
    if (page.host().compare(searchAddress.host(), Qt::CaseInsensitive) != 0 ||
        page.path().contains(QStringLiteral("login"), Qt::CaseInsensitive)) {
        return WallKind::Login;
    }
    return WallKind::None;
}
