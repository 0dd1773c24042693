#pragma once

#include "exporttable.h"

#include <optional>

/// Writes workbook as an Excel workbook at path, one worksheet per sheet: the header row bold and
/// frozen with an autofilter on it, columns as wide as their text (a Chinese character counts two),
/// numbers in their formats, an absolute http(s) link as a hyperlink (as text where the library
/// refuses it), an empty cell as nothing. The library keeps its temporary files in tempDir.
/// Returns the reason of a failure, or nothing.
std::optional<QString> writeXlsx(const ExportWorkbook &workbook, const QString &path, const QString &tempDir);

/// The width of text in a spreadsheet's columns: two for a wide (East Asian) character, else one.
int displayWidth(const QString &text);
