#pragma once

#include "exporttable.h"

#include <QByteArray>

/// The sheet as CSV for spreadsheets and scripts: UTF-8 with a byte-order mark (without one, Excel
/// and WPS read the file in the local code page), the header row first, every row ending in CRLF,
/// fields quoted as RFC 4180 says. Numbers are written as the sheet shows them, text guarded
/// against running as a formula (guardedAgainstFormula).
QByteArray csvBytes(const ExportSheet &sheet);

/// One field as it stands in a row: guarded when it is text, then quoted where needed.
QString csvField(const ExportCell &cell);
