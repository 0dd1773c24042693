#pragma once

#include "cdpchannel.h"
#include "logincookies.h"

#include <QMap>
#include <QObject>
#include <QTimer>

#include <tuple>

// The browser's cookies as keeping a login needs them. Chromium tells of no cookie change, so
// the whole jar is read (a fraction of a millisecond) after each load end and on a slow timer,
// and told as the cookies added and removed since the last reading.
class ChromiumCookies final : public QObject, public BrowserCookies
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChromiumCookies)

public:
    static constexpr int RefreshMs = 2000;

    explicit ChromiumCookies(CdpChannel &channel, QObject *parent = nullptr);

    // BrowserCookies
    void setCookieEvents(CookieEvents *events) override;
    void putCookie(const QNetworkCookie &cookie) override;
    void deleteAllCookies() override;

    // Reads the jar now (a load ended) and from now on every RefreshMs.
    void refresh();
    void startWatching();
    void stopWatching();
    // A reading of the whole jar made elsewhere (the last one of a browser that is closed).
    void takeReading(const QJsonArray &cookies) { take(cookies); }

    // A cookie as the protocol writes it, and back.
    static QNetworkCookie cookieOf(const QJsonObject &json);
    static QJsonObject jsonOf(const QNetworkCookie &cookie);

private:
    using Key = std::tuple<QString, QString, QString>;
    void send(const QString &method, const QJsonObject &params, CdpChannel::Reply done = {});
    void take(const QJsonArray &cookies);

    CdpChannel &m_channel;
    CookieEvents *m_events = nullptr;
    QTimer m_timer;
    QMap<Key, QNetworkCookie> m_known;
    bool m_reading = false;
    bool m_baseline = false;
    bool m_readAgain = false;
};
