#include "styleloader.h"

#include "stylecontainer.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QStyleFactory>

QStringList styleResourceFiles()
{
    const QDir dir(QStringLiteral(":/VCLSTYLE"));
    QStringList files;
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    for (const QString &file : names) {
        files.append(dir.filePath(file));
    }
    return files;
}

bool applyVisualStyle(const QString &name)
{
    const std::optional<VisualStyle> style = findStyle(name, styleResourceFiles());
    if (!style) {
        QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(),
                        QStringLiteral("Style '%1' not found").arg(name), QMessageBox::Close);
        box.exec();
        return false;
    }
    // One base style on every desktop, so the sheet looks the same wherever it runs.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    qApp->setStyleSheet(style->styleSheet);
    return true;
}
