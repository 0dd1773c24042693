#pragma once

#include <QString>

/// Text as a spreadsheet is to take it, from a file or from the clipboard: a text it would run as
/// a formula (beginning with = + - @, a tab or a CR) gets a leading apostrophe; quoting alone does
/// not stop the formula. For text only: a number is never given one.
QString guardedAgainstFormula(const QString &text);
