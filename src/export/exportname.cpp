#include "exportname.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString safeForFileName(const QString &text)
{
    static const QString Unsafe = QStringLiteral("\\/:*?\"<>|");
    QString safe;
    safe.reserve(text.size());
    for (const QChar c : text) {
        safe.append(c.category() == QChar::Other_Control || Unsafe.contains(c) ? QChar(u'_') : c);
    }
    return safe;
}
} // namespace

QString exportSuffix(ExportFormat format)
{
    return format == ExportFormat::Xlsx ? QStringLiteral("xlsx") : QStringLiteral("csv");
}

QString suggestedExportName(const QString &keyword, const QString &pageName, const QDateTime &started,
                            ExportFormat format)
{
    QString tail = u'-' + started.toString(QStringLiteral("yyyyMMdd-HHmm")) + u'.' + exportSuffix(format);
    if (format == ExportFormat::Csv) {
        tail.prepend(u'-' + safeForFileName(pageName));
    }
    QString head = safeForFileName(keyword.trimmed());
    const int room = MaxExportNameBytes - int(tail.toUtf8().size());
    while (!head.isEmpty() && head.toUtf8().size() > room) {
        // Whole characters only: a surrogate pair goes as one.
        head.chop(head.size() >= 2 && head.back().isLowSurrogate() ? 2 : 1);
    }
    return head + tail;
}

QString exportedText(const QString &path)
{
    return QCoreApplication::translate("Export", "已导出：%1").arg(QDir::toNativeSeparators(path));
}
