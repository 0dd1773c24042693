#include "startup.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace {
// Qt's own texts (its dialogs, the fields' context menus, its failure texts) for locale, from Qt's
// translations folder; where none is there for it, English stays.
void installQtTranslations(const QLocale &locale)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // "qt" gathers Qt's modules and loads their catalogues with it; "qtbase" alone where a system
    // ships only that one. The engine's own (its page menus) is apart.
    for (const QStringList &names :
         {QStringList{QStringLiteral("qt"), QStringLiteral("qtbase")}, QStringList{QStringLiteral("qtwebengine")}}) {
        for (const QString &name : names) {
            auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
            if (translator->load(locale, name, QStringLiteral("_"), folder)) {
                QCoreApplication::installTranslator(translator.release());
                break;
            }
        }
    }
}
} // namespace

void prepareWebEngine()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The engine draws through Qt Quick, whose shaders would be cached under ~/.cache: the program
    // writes nothing the user did not ask for.
    QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
}

void prepareApplication()
{
    // Not the display name: that one would be appended to every window title.
    QCoreApplication::setApplicationName(QStringLiteral("Korvela"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/MAINICON.png")));
    QFont::insertSubstitutions(QStringLiteral("微软雅黑"),
                               {QStringLiteral("Microsoft YaHei"), QStringLiteral("WenQuanYi Micro Hei"),
                                QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Droid Sans Fallback")});
    installQtTranslations(QLocale::system());
}
