#include "cdpframes.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFrames, "korvela.chromium.frames", QtWarningMsg)

QList<QJsonObject> CdpFrameReader::read(QByteArrayView bytes)
{
    QList<QJsonObject> messages;
    m_buffer.append(bytes.data(), bytes.size());
    qsizetype start = 0;
    qsizetype end;
    while ((end = m_buffer.indexOf('\0', std::max(start, m_scanned))) >= 0) {
        const QByteArray frame = QByteArray::fromRawData(m_buffer.constData() + start, end - start);
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(frame, &error);
        if (error.error == QJsonParseError::NoError && document.isObject()) {
            messages.append(document.object());
        } else {
            qCWarning(lcFrames, "dropped a malformed message of %lld bytes: %s", static_cast<long long>(frame.size()),
                      error.error == QJsonParseError::NoError ? "not an object" : qPrintable(error.errorString()));
        }
        start = end + 1;
    }
    m_buffer.remove(0, start);
    m_scanned = m_buffer.size();
    return messages;
}

bool CdpFrameReader::finish()
{
    const bool dropped = !m_buffer.isEmpty();
    if (dropped) {
        qCWarning(lcFrames, "dropped an unfinished message of %lld bytes at the end of the stream",
                  static_cast<long long>(m_buffer.size()));
    }
    m_buffer.clear();
    m_scanned = 0;
    return dropped;
}

QByteArray CdpFrameReader::frame(const QJsonObject &message)
{
    QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact);
    bytes.append('\0');
    return bytes;
}
