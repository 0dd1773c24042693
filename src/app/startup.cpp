#include "startup.h"

#include <QApplication>
#include <QFont>
#include <QIcon>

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
}
