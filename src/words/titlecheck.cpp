#include "titlecheck.h"

#include <QCoreApplication>

#include <algorithm>

int marketplaceLength(const QString &title)
{
    int length = 0;
    for (int i = 0; i < title.size(); ++i) {
        const QChar c = title.at(i);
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
    QStringList words;
    for (const QString &word : wordsAsIn(table, title, rules)) {
        words.append(wordKey(word));
    }
    const auto holds = [&words](const QString &root) {
        const QString key = wordKey(root);
        // As the table counts a word inside a longer one: never a single character.
        return std::any_of(words.cbegin(), words.cend(), [&key](const QString &word) {
            return word == key || (key.size() >= 2 && word.size() > key.size() && word.contains(key));
        });
    };
    int taken = 0;
    for (const Root &root : table.roots) {
        if (taken == strongest) {
            break;
        }
        if (root.forbidden) {
            continue;
        }
        ++taken;
        (holds(root.word) ? check.present : check.missing).append(root.word);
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
    if (!check.present.isEmpty() || !check.missing.isEmpty()) {
        text += QCoreApplication::translate("TitleCheck", "  含: %1").arg(check.present.join(u' '));
        text += QCoreApplication::translate("TitleCheck", "  缺: %1").arg(check.missing.join(u' '));
    }
    return text;
}
