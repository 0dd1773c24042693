/*
 * Turns the links read from a results page into what the list shows, either bare titles or whole
 * items with their figures, and words the status texts. Both harvests walk the links once in
 * document order and share isItemLink and titleOfLinkText, so a result link's title follows one
 * rule in each. They differ in what counts as a duplicate: the title's text in titlesOfLinks, the
 * item's key in itemsOfLinks. Nothing is kept between calls.
 */
#include "titlerules.h"

#include "cardlinks.h"
#include "cardtext.h"

#include <QCoreApplication>
#include <QHash>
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
    // start may equal size: an empty last line is then measured, is too short, and the loop ends.
    // CR LF needs no case of its own, as it only yields an empty line. With "¥59", CR LF and a
    // 20-unit title, the lines measured are 3, 0 and 20 units long, and the third is returned.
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
    struct Found
    {
        Item item;
        bool dropped = false; // an ad whose item was met as a result after it
    };
    QVector<Found> found;
    QHash<QString, qsizetype> byKey;
    // The first shop link after an item's links and before another item's is that item's shop.
    QHash<QString, QString> shops;
    // The key of the item whose card the walk is in; while it is empty, a shop link belongs to
    // nobody.
    QString current;
    for (const LinkRecord &link : links) {
        const bool result = isItemLink(link.href);
        const QString adId = result ? QString() : adItemIdOf(link.href);
        if (!result && adId.isEmpty()) {
            // A shop link without a usable name claims nothing, so a later one in the same card
            // can still name the shop.
            if (!current.isEmpty() && !shops.contains(current) && isShopAddress(link.href)) {
                const QString shop = shopNameOfLinkText(link.innerText);
                if (!shop.isEmpty()) {
                    shops.insert(current, shop);
                }
            }
            // An ad's link without an item id is still another card's.
            if (isAdAddress(link.href)) {
                current.clear();
            }
            continue;
        }
        Item item;
        item.ad = !result;
        item.address = result ? link.href : itemAddressOf(adId);
        item.id = result ? itemIdOf(link.href) : adId;
        // Set before the title check, so a link without a title still opens its item's card and a
        // shop link after it goes to the right item.
        current = item.key();
        item.title = titleOfLinkText(link.innerText);
        if (item.title.isEmpty()) {
            continue;
        }
        const auto seen = byKey.constFind(current);
        if (seen != byKey.cend()) {
            // An item is one row: the result's, when an ad for it came first.
            Found &earlier = found[*seen];
            // Only a result that follows its own ad goes on; a repeated result, or an ad after
            // either, adds nothing.
            if (!earlier.item.ad || item.ad) {
                continue;
            }
            // Marked rather than removed, because byKey holds positions in found. For ad A, result
            // B, result A, found keeps three entries and the list becomes B at place 1, A at place
            // 2.
            earlier.dropped = true;
        }
        const CardFigures figures = cardFigures(link.innerText, item.title);
        item.price = figures.price;
        item.priceText = figures.priceText;
        item.sales = figures.sales;
        item.salesText = figures.salesText;
        item.region = figures.region;
        item.shop = figures.shop;
        // Overwrites the position of a dropped ad, so further links to this item meet the result's
        // row.
        byKey.insert(current, found.size());
        found.append({std::move(item)});
    }
    Items items;
    items.reserve(found.size());
    for (Found &entry : found) {
        if (entry.dropped) {
            continue;
        }
        // Counted from the rows already kept, so places run from 1 without gaps where ads were
        // dropped.
        entry.item.place = int(items.size()) + 1;
        // The shop's own link names it; the guess from the card's last line stands only without one.
        const auto shop = shops.constFind(entry.item.key());
        if (shop != shops.cend()) {
            entry.item.shop = *shop;
        }
        items.append(std::move(entry.item));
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
    // The host goes in after the translation, since the lookup needs the fixed source text.
    return QCoreApplication::translate("TitleHarvest", "查询未完成：搜索页被转到了其他网站（%1）").arg(host);
}
