#pragma once

#include "roottable.h"

#include <QStringList>

/// Words the advertising law forbids in a title (极限词), from the program's resources.
const QStringList &forbiddenWords();
/// Pieces that are no words of a title (的, 了, 和 …).
const QStringList &stopWords();
/// Product words the stock dictionary lacks (收腰, 电动车 …), added to it when it is loaded.
const QStringList &productWords();
/// The lists above, with the words of no meaning to a seller, the one-character roots, the
/// medical claims and the innocent words holding a forbidden word, as the root table reads them.
const WordRules &wordRules();
