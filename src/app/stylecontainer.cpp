#include "stylecontainer.h"

#include <QFile>

#include <zlib.h>

namespace {
const QByteArray Magic = QByteArrayLiteral("VCL_STYLE 2.0");
// A style sheet is a few kilobytes; anything that inflates past this is not one of ours.
constexpr qsizetype MaxInflatedSize = 4 * 1024 * 1024;

std::optional<QByteArray> inflateStream(const QByteArray &compressed)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        return std::nullopt;
    }
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());

    QByteArray out;
    char buffer[16384];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END) {
            break;
        }
        out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        if (out.size() > MaxInflatedSize) {
            result = Z_MEM_ERROR;
        }
        if (result == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) {
            result = Z_BUF_ERROR; // input ended before the stream did
        }
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END) {
        return std::nullopt;
    }
    return out;
}
} // namespace

QByteArray packStyleContainer(const VisualStyle &style)
{
    const QByteArray payload =
        "Name=" + style.name.toUtf8() + "\nVersion=" + style.version.toUtf8() + "\n\n" + style.styleSheet.toUtf8();
    uLongf size = compressBound(uLong(payload.size()));
    QByteArray compressed(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(compressed.data()), &size,
                  reinterpret_cast<const Bytef *>(payload.constData()), uLong(payload.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        return {};
    }
    compressed.truncate(qsizetype(size));
    return Magic + compressed;
}

std::optional<VisualStyle> unpackStyleContainer(const QByteArray &data)
{
    if (!data.startsWith(Magic)) {
        return std::nullopt;
    }
    const std::optional<QByteArray> payload = inflateStream(data.mid(Magic.size()));
    if (!payload) {
        return std::nullopt;
    }
    const qsizetype headerEnd = payload->indexOf("\n\n");
    if (headerEnd < 0) {
        return std::nullopt;
    }
    VisualStyle style;
    const QList<QByteArray> headerLines = payload->left(headerEnd).split('\n');
    for (const QByteArray &line : headerLines) {
        if (line.startsWith("Name=")) {
            style.name = QString::fromUtf8(line.mid(5));
        } else if (line.startsWith("Version=")) {
            style.version = QString::fromUtf8(line.mid(8));
        }
    }
    if (style.name.isEmpty()) {
        return std::nullopt;
    }
    style.styleSheet = QString::fromUtf8(payload->mid(headerEnd + 2));
    return style;
}

std::optional<VisualStyle> findStyle(const QString &name, const QStringList &files)
{
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        const std::optional<VisualStyle> style = unpackStyleContainer(file.readAll());
        if (style && style->name.compare(name, Qt::CaseInsensitive) == 0) {
            return style;
        }
    }
    return std::nullopt;
}
