/*
 * Sorts addresses by their text alone: on the search's site, elsewhere, or a wall. isSearchSite is
 * the base of both isElsewhere and wallKindOf, so the two cannot disagree about whose page it is.
 */
#include "wallrules.h"

#include "marketplacehosts.h"

#include <QUrl>

namespace {
bool isWebAddress(const QUrl &address)
{
    // QUrl keeps schemes in lower case, so an exact comparison is enough.
    return address.scheme() == u"http" || address.scheme() == u"https";
}
} // namespace

bool isVerificationAddress(const QUrl &address)
{
    // The whole address is searched, so a marker in the query counts as well.
    const QString text = address.toString(QUrl::FullyEncoded);
    return text.contains(QStringLiteral("_____tmd_____")) || text.contains(QStringLiteral("/punish"));
}

bool isLoginAddress(const QUrl &address)
{
    return isWebAddress(address) && (address.host().startsWith(QStringLiteral("login."), Qt::CaseInsensitive) ||
                                     address.path().contains(QStringLiteral("login"), Qt::CaseInsensitive));
}

bool isOnHost(const QUrl &address, const QUrl &other)
{
    // Without the check for an empty host, two addresses that have none would count as the same
    // host.
    return !address.host().isEmpty() && address.host().compare(other.host(), Qt::CaseInsensitive) == 0;
}

bool isSearchSite(const QUrl &address, const QUrl &searchAddress)
{
    return isMarketplaceAddress(address) || (isWebAddress(address) && isOnHost(address, searchAddress));
}

bool isElsewhere(const QUrl &address, const QUrl &searchAddress)
{
    // An address that is not http(s), such as a blank page, is not elsewhere and so ends no
    // search.
    return isWebAddress(address) && !isSearchSite(address, searchAddress);
}

WallKind wallKindOf(const QUrl &page, const QUrl &searchAddress, bool verificationFrameSeen)
{
    if (!isSearchSite(page, searchAddress)) {
        return WallKind::None;
    }
    // Tested before login: a login page that opened a verification frame is a Verification wall.
    if (verificationFrameSeen || isVerificationAddress(page)) {
        return WallKind::Verification;
    }
    return isLoginAddress(page) ? WallKind::Login : WallKind::None;
}

PageOrigin pageOriginOf(const QUrl &page)
{
    // In its ASCII form: a look-alike name in other letters cannot pass for the real one.
    QString host = QString::fromLatin1(QUrl::toAce(page.host()));
    // port() is -1 when the address names none; port 8443 gives the host followed by ":8443".
    if (page.port() != -1) {
        host += u':' + QString::number(page.port());
    }
    return {host, page.scheme() == u"https"};
}
