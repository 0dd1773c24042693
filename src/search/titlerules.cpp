#include "titlerules.h"

#include <QCoreApplication>

namespace {
constexpr int MinimumTitleLength = 16;
}

bool isItemLink(const QString &href)
{
    return href.contains(QStringLiteral("item.htm?"), Qt::CaseSensitive);
}

bool isTitleText(const QString &innerText)
{
    return innerText.size() >= MinimumTitleLength;
}

QString toListLine(const QString &innerText)
{
    QString line;
    line.reserve(innerText.size());
    bool inBreak = false;
    for (const QChar c : innerText) {
        const bool isBreak = c == u'\r' || c == u'\n';
        if (isBreak && !inBreak) {
            line.append(u' ');
        } else if (!isBreak) {
            line.append(c);
        }
        inBreak = isBreak;
    }
    return line;
}

QString totalText(int count)
{
    return QCoreApplication::translate("TitleHarvest", "共[%n条]", nullptr, count);
}

QString processingText()
{
    return QCoreApplication::translate("TitleHarvest", "正在处理数据...");
}

QString finishedText()
{
    return QCoreApplication::translate("TitleHarvest", "查询完毕...");
}
