/*
 * Finds out what changed in the browser's cookie jar by reading the whole of it and comparing it
 * with the reading before. The timer, a finished put or clear and outside callers go through
 * refresh(), which lets one reading run at a time. Its reply lands in take(), which replaces
 * m_known and tells the listener the difference, so cookies put here are reported by the same path
 * and not at the call. The timer runs only after startWatching(), which is to be called again for
 * a new browser.
 */
#include "chromiumcookies.h"

#include <QDateTime>
#include <QJsonArray>

ChromiumCookies::ChromiumCookies(CdpChannel &channel, QObject *parent) : QObject(parent), m_channel(channel)
{
    m_timer.setInterval(RefreshMs);
    connect(&m_timer, &QTimer::timeout, this, &ChromiumCookies::refresh);
}

void ChromiumCookies::send(const QString &method, const QJsonObject &params, CdpChannel::Reply done)
{
    m_channel.send(method, params, QString(), std::move(done), CdpChannel::CommandTimeoutMs);
}

void ChromiumCookies::setCookieEvents(CookieEvents *events)
{
    m_events = events;
}

void ChromiumCookies::startWatching()
{
    // A new browser: its jar as it is now is where the changes count from (one that replaced a
    // crashed browser starts without the session's cookies, which no site removed).
    m_baseline = !m_known.isEmpty();
    // A reading still marked as under way from the browser before would make the refresh() below
    // only note a repeat and send nothing.
    m_reading = false;
    m_readAgain = false;
    m_timer.start();
    refresh();
}

void ChromiumCookies::stopWatching()
{
    // Only the timer ends here: a reading already sent still reports through take() when its reply
    // comes.
    m_timer.stop();
}

QNetworkCookie ChromiumCookies::cookieOf(const QJsonObject &json)
{
    QNetworkCookie cookie(json.value(QStringLiteral("name")).toString().toUtf8(),
                          json.value(QStringLiteral("value")).toString().toUtf8());
    // A host's own cookie comes without the leading dot, as the seam tells it.
    cookie.setDomain(json.value(QStringLiteral("domain")).toString());
    cookie.setPath(json.value(QStringLiteral("path")).toString());
    cookie.setSecure(json.value(QStringLiteral("secure")).toBool());
    cookie.setHttpOnly(json.value(QStringLiteral("httpOnly")).toBool());
    // The protocol counts expiry in seconds, Qt in milliseconds: 1700000000.5 becomes
    // 1700000000500. A cookie without a date is what QNetworkCookie takes for a session cookie.
    if (!json.value(QStringLiteral("session")).toBool()) {
        cookie.setExpirationDate(
            QDateTime::fromMSecsSinceEpoch(qint64(json.value(QStringLiteral("expires")).toDouble() * 1000)).toUTC());
    }
    const QString sameSite = json.value(QStringLiteral("sameSite")).toString();
    cookie.setSameSitePolicy(sameSite == u"Strict" ? QNetworkCookie::SameSite::Strict
                             : sameSite == u"Lax"  ? QNetworkCookie::SameSite::Lax
                             : sameSite == u"None" ? QNetworkCookie::SameSite::None
                                                   : QNetworkCookie::SameSite::Default);
    return cookie;
}

QJsonObject ChromiumCookies::jsonOf(const QNetworkCookie &cookie)
{
    QJsonObject json{{QStringLiteral("name"), QString::fromUtf8(cookie.name())},
                     {QStringLiteral("value"), QString::fromUtf8(cookie.value())},
                     {QStringLiteral("path"), cookie.path().isEmpty() ? QStringLiteral("/") : cookie.path()},
                     {QStringLiteral("secure"), cookie.isSecure()},
                     {QStringLiteral("httpOnly"), cookie.isHttpOnly()}};
    const QString domain = cookie.domain();
    if (domain.startsWith(u'.')) {
        json.insert(QStringLiteral("domain"), domain);
    } else {
        // Without a domain the cookie is its host's alone, as the site set it; a __Host- cookie
        // is refused any other way.
        json.insert(QStringLiteral("url"),
                    QStringLiteral("%1://%2/")
                        .arg(cookie.isSecure() ? QStringLiteral("https") : QStringLiteral("http"), domain));
    }
    if (!cookie.isSessionCookie()) {
        json.insert(QStringLiteral("expires"), double(cookie.expirationDate().toMSecsSinceEpoch()) / 1000.0);
    }
    switch (cookie.sameSitePolicy()) {
    case QNetworkCookie::SameSite::Strict:
        json.insert(QStringLiteral("sameSite"), QStringLiteral("Strict"));
        break;
    case QNetworkCookie::SameSite::Lax:
        json.insert(QStringLiteral("sameSite"), QStringLiteral("Lax"));
        break;
    case QNetworkCookie::SameSite::None:
        json.insert(QStringLiteral("sameSite"), QStringLiteral("None"));
        break;
    // Left out, so that the browser applies its own default.
    case QNetworkCookie::SameSite::Default:
        break;
    }
    return json;
}

void ChromiumCookies::putCookie(const QNetworkCookie &cookie)
{
    // The jar is read again after a refusal as after a success: what it then holds decides what is
    // told.
    send(QStringLiteral("Storage.setCookies"), {{QStringLiteral("cookies"), QJsonArray{jsonOf(cookie)}}},
         [this](const CdpReply &) { refresh(); });
}

void ChromiumCookies::deleteAllCookies()
{
    send(QStringLiteral("Storage.clearCookies"), {}, [this](const CdpReply &) { refresh(); });
}

void ChromiumCookies::refresh()
{
    // Calls made during one reading share a flag, so three of them lead to one further reading,
    // not three.
    if (m_reading) {
        // The reading under way may predate what asked for this one.
        m_readAgain = true;
        return;
    }
    m_reading = true;
    send(QStringLiteral("Storage.getCookies"), {}, [this](const CdpReply &reply) {
        m_reading = false;
        // A failed reading leaves m_known as it was; taken as an empty jar, it would tell every
        // known cookie as removed.
        if (reply.isResult()) {
            take(reply.result.value(QStringLiteral("cookies")).toArray());
        }
        if (std::exchange(m_readAgain, false)) {
            refresh();
        }
    });
}

void ChromiumCookies::take(const QJsonArray &cookies)
{
    // Name, domain and path together make a cookie's identity: the same name under "/" and
    // "/login" gives two entries.
    QMap<Key, QNetworkCookie> now;
    for (const QJsonValue &value : cookies) {
        const QNetworkCookie cookie = cookieOf(value.toObject());
        now.insert({QString::fromUtf8(cookie.name()), cookie.domain(), cookie.path()}, cookie);
    }
    // Replaced even when nobody listens, and before anything is told, so the next comparison
    // starts from this reading.
    const QMap<Key, QNetworkCookie> before = std::exchange(m_known, now);
    // The first reading of a new browser is its baseline, whoever listens.
    const bool baseline = std::exchange(m_baseline, false);
    // With three cookies known and a new browser's jar empty, going on here would tell three
    // removals. When nothing was known before, startWatching() sets no baseline and the first
    // reading is told as additions.
    if (!m_events || baseline) {
        return;
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!now.contains(it.key())) {
            m_events->cookieRemoved(it.value());
        }
    }
    // A cookie whose value went from 1 to 2 keeps its key, so the loop above passes it by and it
    // is told here as added, with no removal first.
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        const auto old = before.constFind(it.key());
        if (old == before.cend() || old->value() != it->value() || old->expirationDate() != it->expirationDate()) {
            m_events->cookieAdded(it.value());
        }
    }
}
