#pragma once

#include <QString>

/// Makes the program's style resource whose inner name is name the look of every window. When
/// none has that name, says so in an error box and leaves the default look. Returns whether it was found.
bool applyVisualStyle(const QString &name);

/// The paths of the style resources the program carries.
QStringList styleResourceFiles();
