#pragma once

#include "exporttable.h"

#include <QDateTime>
#include <QString>

/// The longest file name offered, in UTF-8 bytes: file systems allow 255, and some room is left.
constexpr int MaxExportNameBytes = 200;

/// The name offered for a file of the search that began at started: "<keyword>-<yyyyMMdd-HHmm>.xlsx"
/// for a workbook, "<keyword>-<pageName>-<yyyyMMdd-HHmm>.csv" for one page's table. Characters a
/// file name may not hold on Windows (\ / : * ? " < > | and control characters) become "_"; a long
/// keyword is cut so the whole name takes at most MaxExportNameBytes.
QString suggestedExportName(const QString &keyword, const QString &pageName, const QDateTime &started,
                            ExportFormat format);

/// The suffix of a format's files, without the dot.
QString exportSuffix(ExportFormat format);

/// What the status bar says once a file is saved: "已导出：" and where it went, as the system writes paths.
QString exportedText(const QString &path);
