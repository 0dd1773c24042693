/*
 * Judges from a page's address, and one flag for a verification frame, whether a login or
 * verification wall stands there, and gives the origin to show for the page.
 */
#include "wallrules.h"

#include <QUrl>

bool isVerificationAddress(const QUrl &address)
{
    const QString text = address.toString(QUrl::FullyEncoded);
    return text.contains(QStringLiteral("_____tmd_____")) || text.contains(QStringLiteral("/punish"));
}

bool isLoginAddress(const QUrl &address)
{
    const bool web = address.scheme() == u"http" || address.scheme() == u"https";
    return web && (address.host().startsWith(QStringLiteral("login."), Qt::CaseInsensitive) ||
                   address.path().contains(QStringLiteral("login"), Qt::CaseInsensitive));
}

bool isOnHost(const QUrl &address, const QUrl &other)
{
    return !address.host().isEmpty() && address.host().compare(other.host(), Qt::CaseInsensitive) == 0;
}

WallKind wallKindOf(const QUrl &page, const QUrl &, bool verificationFrameSeen)
{
    // Verification is asked first, so an address whose host begins with "login." and whose path is
    // "/punish" counts as Verification, not Login.
    if (verificationFrameSeen || isVerificationAddress(page)) {
        return WallKind::Verification;
    }
    return isLoginAddress(page) ? WallKind::Login : WallKind::None;
}

PageOrigin pageOriginOf(const QUrl &page)
{
    // In its ASCII form: a look-alike name in other letters cannot pass for the real one.
    QString host = QString::fromLatin1(QUrl::toAce(page.host()));
    // port() is -1 when the address names none, so only an explicit port is appended.
    if (page.port() != -1) {
        host += u':' + QString::number(page.port());
    }
    return {host, page.scheme() == u"https"};
}
