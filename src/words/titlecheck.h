#pragma once

#include "roottable.h"

/// The marketplace's limit on a title's length, in its own count.
constexpr int TitleLengthLimit = 60;

/// A title's length as the marketplace counts it: 2 for every character outside ASCII (Chinese,
/// full-width signs, 【】), 1 for every ASCII character.
int marketplaceLength(const QString &title);

/// What the seller's own title holds, against the table of the competitors' titles.
struct TitleCheck
{
    int length = 0;
    QStringList forbidden; // forbidden words and claims in its text
    QStringList present;   // of the table's strongest roots that are not forbidden: among its words
    QStringList missing;   // … and lacking
};

/// Checks title against the strongest (at most strongest) roots of table that are not forbidden,
/// its words split and joined as the table's titles were: a root is held as a whole word, or
/// inside a longer word, one of a single character too (a title holding 保温杯 lacks no 杯).
TitleCheck checkTitle(const QString &title, const RootTable &table, const WordRules &rules, int strongest = 10);

/// The check in one line: "52/60  违禁: 最  含: 连衣裙 雪纺  缺: 收腰 显瘦".
QString titleCheckText(const TitleCheck &check);
