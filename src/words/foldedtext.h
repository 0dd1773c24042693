#pragma once

#include <QString>

/// The text as dictionaries are looked up, one character for one so places stay the same:
/// full-width forms half-width, the ideographic space a space, Latin letters lower case.
inline QString foldedForLookup(const QString &text)
{
    QString folded = text;
    for (QChar &c : folded) {
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E) {
            c = QChar(u - 0xFEE0);
        } else if (u == 0x3000) {
            c = u' ';
        }
        if (c >= u'A' && c <= u'Z') {
            c = QChar(c.unicode() + (u'a' - u'A'));
        }
    }
    return folded;
}
