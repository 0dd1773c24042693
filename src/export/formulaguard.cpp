#include "formulaguard.h"

namespace {
bool startsLikeFormula(const QString &text)
{
    if (text.isEmpty()) {
        return false;
    }
    switch (text.front().unicode()) {
    case u'=':
    case u'+':
    case u'-':
    case u'@':
    case u'\t':
    case u'\r':
        return true;
    default:
        return false;
    }
}
} // namespace

QString guardedAgainstFormula(const QString &text)
{
    return startsLikeFormula(text) ? u'\'' + text : text;
}
