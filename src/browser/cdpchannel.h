#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>

// The browser's DevTools protocol as the drivers use it: commands, each answered once, and the
// events that the owner of the channel hands on.

// The one answer a command gets.
struct CdpReply
{
    enum class Outcome {
        Result,
        // The browser refused the command: errorCode and errorMessage say why.
        Error,
        Timeout,
        // The browser went away (or was never there) before it answered.
        Gone
    };
    Outcome outcome = Outcome::Gone;
    QJsonObject result;
    int errorCode = 0;
    QString errorMessage;

    bool isResult() const { return outcome == Outcome::Result; }
};

class CdpChannel
{
public:
    using Reply = std::function<void(const CdpReply &)>;
    // Long enough for a large page's read on a busy machine.
    static constexpr int CommandTimeoutMs = 30000;

    virtual ~CdpChannel() = default;
    // Sends method to the browser (sessionId empty) or to one attached target. done, when given,
    // is called exactly once, from the event loop, never within this call.
    virtual quint64 send(const QString &method, const QJsonObject &params, const QString &sessionId, Reply done,
                         int timeoutMs) = 0;
};
