#include "titlerules.h"

#include "cardtext.h"

#include <QCoreApplication>
#include <QSet>

namespace {
constexpr int MinimumTitleLength = 16;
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

Items itemsOfLinks(const QVector<LinkRecord> &links)
{
    Items items;
    QSet<QString> seen;
    for (const LinkRecord &link : links) {
        if (!isItemLink(link.href)) {
            continue;
        }
        Item item;
        item.title = titleOfLinkText(link.innerText);
        if (item.title.isEmpty()) {
            continue;
        }
        item.address = link.href;
        item.id = itemIdOf(link.href);
        if (seen.contains(item.key())) {
            continue;
        }
        seen.insert(item.key());
        const CardFigures figures = cardFigures(link.innerText, item.title);
        item.place = int(items.size()) + 1;
        item.price = figures.price;
        item.sales = figures.sales;
        item.salesText = figures.salesText;
        item.region = figures.region;
        item.shop = figures.shop;
        items.append(item);
    }
    return items;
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

QString redirectedText(const QString &host)
{
    return QCoreApplication::translate("TitleHarvest", "查询未完成：搜索页被转到了其他网站（%1）").arg(host);
}

QString wallWindowTitle(const QString &softName)
{
    return QCoreApplication::translate("TitleHarvest", "登录或验证 - %1").arg(softName);
}
