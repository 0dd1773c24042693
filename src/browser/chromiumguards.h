#pragma once

#include "cdpchannel.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QUrl>

// What the browser as a whole refuses for the search's page, over the browser's own session:
// new windows (a popup's document request is failed before it leaves, the popup released and
// closed), downloads (without this a headless browser saves into ~/Downloads), every permission,
// and authentication challenges (the server's refusal page shows instead).
class ChromiumGuards final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChromiumGuards)

public:
    explicit ChromiumGuards(CdpChannel &channel, QObject *parent = nullptr);

    // Sets the browser's rules; ready() follows once they hold.
    void install();
    bool isReady() const { return m_ready; }

    // Everything the browser says, as the channel's owner hands it on.
    void handleEvent(const QString &method, const QJsonObject &params, const QString &sessionId);

signals:
    void ready();
    // A page asked for a new window (to url, where told): it was refused and closed.
    void windowRefused(const QUrl &url);

private:
    void send(const QString &method, const QJsonObject &params, const QString &sessionId = {});
    void handleAttached(const QJsonObject &params);
    void handleRequestPaused(const QJsonObject &params);

    CdpChannel &m_channel;
    bool m_ready = false;
    // Windows some page opened, by target id (also the id of their main frame), with their address.
    QHash<QString, QUrl> m_popups;
    QSet<QString> m_closed;
};
