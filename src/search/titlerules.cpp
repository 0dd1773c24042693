#include "titlerules.h"

#include <QCoreApplication>
#include <QSet>

namespace {
constexpr int MinimumTitleLength = 16;

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case 0x000B: // VT
    case 0x000C: // FF
    case 0x0085: // NEL
    case 0x2028: // LINE SEPARATOR
    case 0x2029: // PARAGRAPH SEPARATOR
        return true;
    default:
        return false;
    }
}
} // namespace

bool isItemLink(const QString &href)
{
    return href.contains(QStringLiteral("item.htm?"), Qt::CaseSensitive);
}

QString titleOfLinkText(const QString &innerText)
{
    qsizetype start = 0;
    const qsizetype size = innerText.size();
    while (start <= size) {
        qsizetype end = start;
        while (end < size && !isLineBreak(innerText.at(end))) {
            ++end;
        }
        if (end - start >= MinimumTitleLength) {
            return innerText.mid(start, end - start);
        }
        start = end + 1;
    }
    return {};
}

QStringList titlesOfLinks(const QVector<LinkRecord> &links)
{
    QStringList titles;
    QSet<QString> seen;
    for (const LinkRecord &link : links) {
        if (!isItemLink(link.href)) {
            continue;
        }
        const QString title = titleOfLinkText(link.innerText);
        if (!title.isEmpty() && !seen.contains(title.toCaseFolded())) {
            seen.insert(title.toCaseFolded());
            titles.append(title);
        }
    }
    return titles;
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

QString wallText(WallKind kind)
{
    switch (kind) {
    case WallKind::Login:
        return QCoreApplication::translate("TitleHarvest", "需要登录淘宝，请在弹出的窗口中登录...");
    case WallKind::Verification:
        return QCoreApplication::translate("TitleHarvest", "需要完成验证，请在弹出的窗口中操作...");
    case WallKind::None:
        break;
    }
    return {};
}

QString unfinishedText()
{
    return QCoreApplication::translate("TitleHarvest", "查询未完成：需要登录或验证");
}

QString unreachableText()
{
    return QCoreApplication::translate("TitleHarvest", "查询未完成：无法打开搜索页");
}

QString rendererGoneText()
{
    return QCoreApplication::translate("TitleHarvest", "查询未完成：页面意外终止");
}

QString wallWindowTitle(const QString &softName)
{
    return QCoreApplication::translate("TitleHarvest", "登录或验证 - %1").arg(softName);
}
