#pragma once

#include "roottable.h"

#include <QStringList>

/// Words the advertising law forbids in a title (极限词), from the program's resources.
const QStringList &forbiddenWords();
/// Pieces that are no words of a title (的, 了, 和 …).
const QStringList &stopWords();
/// The words of a list in the program's resources, one a line.
QStringList wordListResource(const QString &name);
/// Head nouns and attribute words of the marketplace's categories (收腰, 纸尿裤, 猫爬架 …), added
/// to the dictionary when it is loaded.
const QStringList &productWords();
/// The lists above, with the words of no meaning to a seller, the one-character roots, the
/// medical claims and the innocent words holding a forbidden word, as the root table reads them.
const WordRules &wordRules();
