#pragma once

#include <QString>

/// True when href leads to an item page: it holds "item.htm?" exactly (letter case counts).
bool isItemLink(const QString &href);

/// True when a link text is long enough to be an item title: more than 15 UTF-16 code units.
bool isTitleText(const QString &innerText);

/// The text as one list line: each run of CR/LF becomes one blank, nothing else changes.
QString toListLine(const QString &innerText);

/// "共[N条]" for count lines.
QString totalText(int count);

/// Activity texts of the status bar.
QString processingText();
QString finishedText();
