#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// A visual style as the program carries it: the 13 bytes "VCL_STYLE 2.0", then a zlib stream
// holding a header ("Name=", "Version=" lines, then an empty line) and the style sheet.
struct VisualStyle
{
    QString name;
    QString version;
    QString styleSheet;
};

/// The packed form of style.
QByteArray packStyleContainer(const VisualStyle &style);

/// The style in data, or nothing when data is not a whole, well-formed container.
std::optional<VisualStyle> unpackStyleContainer(const QByteArray &data);

/// The first style among files whose inner name is name, letter case ignored.
std::optional<VisualStyle> findStyle(const QString &name, const QStringList &files);
