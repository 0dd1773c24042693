#pragma once

#include <QString>

// The product's name and code: the window title, the first page's caption and the update request.
inline const QString SoftName = QStringLiteral("Korvela");
inline const QString SoftCode = QStringLiteral("MOVRAKSEL");
