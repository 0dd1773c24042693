#pragma once

#include <QString>

/// The failure report's text: the message, with a "." added when its last character sorts after ".".
QString failureReportText(const QString &message);
