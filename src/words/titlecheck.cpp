/*
 * Measures a title, lists its forbidden words and sorts a table's strongest roots into those it
 * has and those it lacks. checkTitle gathers this in a TitleCheck, which titleCheckText turns into
 * one line; no state is kept between calls.
 */
#include "titlecheck.h"

#include <QCoreApplication>
#include <QSet>

// ASCII counts 1, anything else 2: "V领T恤" gives 1+2+1+2 = 6.
int marketplaceLength(const QString &title)
{
    int length = 0;
    for (int i = 0; i < title.size(); ++i) {
        const QChar c = title.at(i);
        // The high surrogate already added 2 for the pair; an unpaired low one still counts.
        if (c.isLowSurrogate() && i > 0 && title.at(i - 1).isHighSurrogate()) {
            continue;
        }
        length += c.unicode() < 0x80 ? 1 : 2;
    }
    return length;
}

TitleCheck checkTitle(const QString &title, const RootTable &table, const WordRules &rules, int strongest)
{
    TitleCheck check;
    check.length = marketplaceLength(title);
    check.forbidden = forbiddenWordsIn(title, rules);
    // Kept as keys, so case and width don't matter in the lookup below.
    QSet<QString> words;
    for (const QString &word : wordsAsIn(table, title, rules)) {
        words.insert(wordKey(word));
    }
    int taken = 0;
    for (const Root &root : table.roots) {
        // Relies on roots being strongest first; a negative strongest never matches, so no limit
        // applies.
        if (taken == strongest) {
            break;
        }
        // Skipped before counting, so a forbidden root takes no place among the strongest.
        if (root.forbidden) {
            continue;
        }
        ++taken;
        (words.contains(wordKey(root.word)) ? check.present : check.missing).append(root.word);
    }
    return check;
}

QString titleCheckText(const TitleCheck &check)
{
    QString text = QStringLiteral("%1/%2").arg(check.length).arg(TitleLengthLimit);
    if (check.length > TitleLengthLimit) {
        text += QCoreApplication::translate("TitleCheck", " 超长");
    }
    if (!check.forbidden.isEmpty()) {
        text += QCoreApplication::translate("TitleCheck", "  违禁: %1").arg(check.forbidden.join(u' '));
    }
    // Both are empty when no root was compared.
    if (!check.present.isEmpty() || !check.missing.isEmpty()) {
        text += QCoreApplication::translate("TitleCheck", "  含: %1").arg(check.present.join(u' '));
        text += QCoreApplication::translate("TitleCheck", "  缺: %1").arg(check.missing.join(u' '));
    }
    return text;
}
