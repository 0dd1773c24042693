#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>

// The browser's DevTools protocol as a page driver uses it: commands, each answered once, and the
// events that the owner of the channel hands on.

struct CdpReply
{
    enum class Status {
        Ok,
        Error,    // the browser refused the command; message says why
        TimedOut, // no answer within the command's time
        Gone,     // the browser ended before it answered
    };
    Status status = Status::Ok;
    QJsonObject result = {};
    QString message = {};

    bool ok() const { return status == Status::Ok; }
};

class CdpChannel
{
public:
    using Reply = std::function<void(const CdpReply &)>;

    virtual ~CdpChannel() = default;
    // Sends method to the browser (sessionId empty) or to one attached target. done, when given,
    // is called exactly once, in a later turn of the event loop than this call.
    virtual void send(const QString &method, const QJsonObject &params, const QString &sessionId, Reply done) = 0;
};
