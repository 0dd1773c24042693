/*
 * Loads the program's word lists from its resources and gathers them into the rules the root table
 * reads. Each accessor keeps its result in a function-local static, so the resources are read on
 * the first call and callers share one constant copy by reference. wordListResource itself keeps
 * nothing and reads anew at each call.
 */
#include "wordlists.h"

#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcWords, "korvela.words", QtWarningMsg)

// One word a line; blank lines and lines beginning with # are left out.
QStringList wordListResource(const QString &name)
{
    QFile file(QStringLiteral(":/words/") + name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // Left silent, a list missing from the resources shows only as words no longer marked or left out.
        qCWarning(lcWords) << "word list missing:" << file.fileName();
        // The statics below keep this empty list for the whole run; they do not try the resource
        // again.
        return {};
    }
    QStringList words;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (const QString &line : lines) {
        // Trimmed before the # test, so an indented comment line is left out too.
        const QString word = line.trimmed();
        if (!word.isEmpty() && !word.startsWith(u'#')) {
            words.append(word);
        }
    }
    return words;
}

const QStringList &forbiddenWords()
{
    static const QStringList words = wordListResource(QStringLiteral("forbidden.txt"));
    return words;
}

const QStringList &stopWords()
{
    static const QStringList words = wordListResource(QStringLiteral("stopwords.txt"));
    return words;
}

const QStringList &productWords()
{
    static const QStringList words =
        wordListResource(QStringLiteral("productwords.txt")) + wordListResource(QStringLiteral("categorywords.txt"));
    return words;
}

const WordRules &wordRules()
{
    // Values go by position, so their order must follow the fields of WordRules. The last two,
    // sellerWords and notRoots, are empty here; as the object is const, a caller with such words
    // sets them in a copy.
    static const WordRules rules{stopWords(),
                                 wordListResource(QStringLiteral("quietwords.txt")),
                                 wordListResource(QStringLiteral("singleroots.txt")),
                                 productWords(),
                                 forbiddenWords(),
                                 wordListResource(QStringLiteral("claims.txt")),
                                 wordListResource(QStringLiteral("allowed.txt")),
                                 wordListResource(QStringLiteral("heads.txt")),
                                 wordListResource(QStringLiteral("leads.txt")),
                                 {},
                                 {}};
    return rules;
}
