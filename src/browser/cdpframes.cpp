#include "cdpframes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QLoggingCategory>

#include <cstring>
#include <optional>

Q_LOGGING_CATEGORY(lcFrames, "korvela.chromium.frames", QtWarningMsg)

namespace {
// Qt's parser decodes a string that holds escapes one character at a time. A page's links arrive
// as one JSON text inside the reply's JSON, a megabyte with a backslash before every quote, and
// that string alone took ten times as long as the rest of the message: such strings are decoded
// here, the rest of the message is left to Qt.
constexpr qsizetype LongString = 4096;
// What stands in for a long string while Qt parses the rest. A NUL is written "\u0000" in JSON,
// so a message that does not hold that text has no string of its own that reads the same.
const char *const StandIn = "\\u0000";

char *writeUtf8(char *out, char32_t code)
{
    if (code < 0x80) {
        *out++ = char(code);
    } else if (code < 0x800) {
        *out++ = char(0xC0 | (code >> 6));
        *out++ = char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *out++ = char(0xE0 | (code >> 12));
        *out++ = char(0x80 | ((code >> 6) & 0x3F));
        *out++ = char(0x80 | (code & 0x3F));
    } else {
        *out++ = char(0xF0 | (code >> 18));
        *out++ = char(0x80 | ((code >> 12) & 0x3F));
        *out++ = char(0x80 | ((code >> 6) & 0x3F));
        *out++ = char(0x80 | (code & 0x3F));
    }
    return out;
}

std::optional<char16_t> hexUnit(const char *at, const char *end)
{
    if (end - at < 4) {
        return std::nullopt;
    }
    char16_t unit = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = at[i];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) {
            return std::nullopt;
        }
        unit = char16_t(unit * 16 + digit);
    }
    return unit;
}

// The JSON string between begin and end (its quotes left out) as text; nothing where the
// standard parser should judge it (a bad escape, a control character, a lone surrogate, bytes
// that are not UTF-8).
std::optional<QString> decodeString(const char *begin, const char *end)
{
    // Never longer than its escaped form: an escape of six bytes is at most three in UTF-8.
    QByteArray decoded(end - begin, Qt::Uninitialized);
    char *out = decoded.data();
    const char *p = begin;
    while (p < end) {
        const char *run = p;
        while (p < end && *p != '\\' && uchar(*p) >= 0x20) {
            ++p;
        }
        std::memcpy(out, run, p - run);
        out += p - run;
        if (p == end) {
            break;
        }
        if (*p != '\\' || p + 1 == end) {
            return std::nullopt;
        }
        const char escaped = p[1];
        p += 2;
        switch (escaped) {
        case '"':
        case '\\':
        case '/':
            *out++ = escaped;
            break;
        case 'b':
            *out++ = '\b';
            break;
        case 'f':
            *out++ = '\f';
            break;
        case 'n':
            *out++ = '\n';
            break;
        case 'r':
            *out++ = '\r';
            break;
        case 't':
            *out++ = '\t';
            break;
        case 'u': {
            const std::optional<char16_t> unit = hexUnit(p, end);
            if (!unit || QChar::isLowSurrogate(*unit)) {
                return std::nullopt;
            }
            p += 4;
            if (!QChar::isHighSurrogate(*unit)) {
                out = writeUtf8(out, *unit);
                break;
            }
            const std::optional<char16_t> low =
                end - p >= 6 && p[0] == '\\' && p[1] == 'u' ? hexUnit(p + 2, end) : std::nullopt;
            if (!low || !QChar::isLowSurrogate(*low)) {
                return std::nullopt;
            }
            p += 6;
            out = writeUtf8(out, QChar::surrogateToUcs4(*unit, *low));
            break;
        }
        default:
            return std::nullopt;
        }
    }
    decoded.truncate(out - decoded.constData());
    QString text = QString::fromUtf8(decoded);
    // fromUtf8 replaces what is not UTF-8; Qt's parser refuses it.
    if (text.contains(QChar::ReplacementCharacter) && !decoded.contains("\xEF\xBF\xBD")) {
        return std::nullopt;
    }
    return text;
}

QJsonValue restored(const QJsonValue &value, const QList<QString> &strings)
{
    if (value.isString()) {
        const QString text = value.toString();
        if (text.startsWith(QChar(0))) {
            bool ok = false;
            const qsizetype index = text.mid(1).toLongLong(&ok);
            if (ok && index >= 0 && index < strings.size()) {
                return strings.at(index);
            }
        }
        return value;
    }
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            *it = restored(it.value(), strings);
        }
        return object;
    }
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (auto it = array.begin(); it != array.end(); ++it) {
            *it = restored(*it, strings);
        }
        return array;
    }
    return value;
}

QJsonDocument parse(QByteArrayView frame, QJsonParseError *error)
{
    const auto standard = [&] {
        return QJsonDocument::fromJson(QByteArray::fromRawData(frame.data(), frame.size()), error);
    };
    if (frame.size() < LongString || frame.contains(QByteArrayView(StandIn))) {
        return standard();
    }
    // The long strings that hold escapes, each replaced by "\u0000<its index>". Keys stay.
    QByteArray rest;
    QList<QString> strings;
    const char *const data = frame.data();
    const char *const end = data + frame.size();
    const char *copied = data;
    for (const char *p = data; p < end; ++p) {
        if (*p != '"') {
            continue;
        }
        const char *const open = p++;
        bool escapes = false;
        for (;;) {
            p = static_cast<const char *>(std::memchr(p, '"', end - p));
            if (!p) {
                return standard();
            }
            // Escaped when an odd number of backslashes stands before it.
            const char *slash = p;
            while (slash > open + 1 && slash[-1] == '\\') {
                --slash;
            }
            escapes = escapes || slash != p || std::memchr(open + 1, '\\', slash - open - 1);
            if ((p - slash) % 2 == 0) {
                break;
            }
            ++p;
        }
        if (!escapes || p - open - 1 < LongString) {
            continue;
        }
        const char *after = p + 1;
        while (after < end && (*after == ' ' || *after == '\t' || *after == '\n' || *after == '\r')) {
            ++after;
        }
        if (after < end && *after == ':') {
            continue;
        }
        std::optional<QString> text = decodeString(open + 1, p);
        if (!text) {
            return standard();
        }
        rest.append(copied, open - copied);
        rest.append('"').append(StandIn).append(QByteArray::number(strings.size())).append('"');
        copied = p + 1;
        strings.append(std::move(*text));
    }
    if (strings.isEmpty()) {
        return standard();
    }
    rest.append(copied, end - copied);
    const QJsonDocument document = QJsonDocument::fromJson(rest, error);
    if (error->error != QJsonParseError::NoError || !document.isObject()) {
        return standard();
    }
    return QJsonDocument(restored(document.object(), strings).toObject());
}
} // namespace

QList<QJsonObject> CdpFrameReader::read(QByteArrayView bytes)
{
    QList<QJsonObject> messages;
    m_buffer.append(bytes.data(), bytes.size());
    qsizetype start = 0;
    qsizetype end;
    while ((end = m_buffer.indexOf('\0', std::max(start, m_scanned))) >= 0) {
        const QByteArrayView frame(m_buffer.constData() + start, end - start);
        QJsonParseError error{};
        const QJsonDocument document = parse(frame, &error);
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
