#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QList>

// The DevTools pipe's framing: each message is a JSON object followed by one NUL byte. Reads
// arrive cut anywhere, so the reader keeps the unfinished tail until its NUL arrives.
class CdpFrameReader
{
public:
    // The whole messages completed by bytes, in order. A frame that is not a JSON object is
    // dropped with a log line.
    QList<QJsonObject> read(QByteArrayView bytes);
    // At the end of the stream: an unfinished message is dropped with a log line. True when one was.
    bool finish();
    qsizetype pendingBytes() const { return m_buffer.size(); }

    static QByteArray frame(const QJsonObject &message);

private:
    QByteArray m_buffer;
    // Bytes of m_buffer already searched for a NUL: a large message arrives in many reads.
    qsizetype m_scanned = 0;
};
