// Card-text benchmark: prints figures, judges nothing. Qt Core only.
//   card_parse_10k_ms          the items of 10,000 card links (title, id and the card's figures), as
//                              one read of a 10,000-card page costs the search
//   card_parse_10k_today_ms    the same cards as today's page draws them: each with its shop's own
//                              link after it, one in six an ad's link with the item's id
//   card_parse_share_of_harvest  that against harvest_10k_ms, when given: card_bench HARVEST_10K_MS
#include "cardtext.h"
#include "titlerules.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>

namespace {
// Builds one fixed list of synthetic links, then parses it Runs times, timing itemsOfLinks and
// titlesOfLinks one after the other on the same data. Each run is printed as it ends, and the
// medians close the output. The list is made before the first timer starts, so building it is in
// no figure.
constexpr int Runs = 5;
constexpr int Cards = 10000;

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    // With five runs this is index 2 of the sorted copy, so one slow run can't move the figure;
    // the caller's list keeps its run order.
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// Links as today's results page gives them: the card's lines as the engine's innerText breaks them.
QVector<LinkRecord> sampleLinks(int count)
{
    const QStringList sales{QStringLiteral("5000+人付款"), QStringLiteral("800+人收货"), QStringLiteral("1万+人付款"),
                            QStringLiteral("1.5万+人付款"), QStringLiteral("16199人付款")};
    const QStringList places{QStringLiteral("浙江\n杭州"), QStringLiteral("广东\n深圳"), QStringLiteral("上海"),
                             QStringLiteral("宁夏\n中卫")};
    QRandomGenerator random(2026);
    QVector<LinkRecord> links;
    links.reserve(count);
    for (int i = 0; i < count; ++i) {
        QStringList lines;
        if (i % 5 == 0) {
            lines.append(QStringLiteral("天猫"));
        }
        lines << QStringLiteral("宁夏中宁枸杞子 第%1号 特级 头茬 500g 免洗").arg(i) << QStringLiteral("回头客1万+")
              << QStringLiteral("¥") << QString::number(random.bounded(5, 3000)) << QStringLiteral(".90");
        if (i % 7 != 0) {
            lines.append(sales.at(random.bounded(int(sales.size()))));
        }
        lines << places.at(random.bounded(int(places.size()))) << QStringLiteral("包邮") << QStringLiteral("7天无理由")
              << QStringLiteral("枸杞旗舰店%1").arg(i);
        links.append(
            {QStringLiteral("https://item.taobao.com/item.htm?id=%1&ns=1").arg(600000 + i), lines.join(u'\n')});
    }
    return links;
}

QVector<LinkRecord> todaysLinks(const QVector<LinkRecord> &cards)
{
    QVector<LinkRecord> links;
    links.reserve(cards.size() * 2);
    for (int i = 0; i < cards.size(); ++i) {
        LinkRecord card = cards.at(i);
        if (i % 6 == 0) {
            card.href = QStringLiteral("https://click.simba.taobao.com/cc_im?p=a1b2c3&s=1&k=525&id=%1").arg(600000 + i);
        }
        links.append(card);
        links.append({QStringLiteral("https://store.taobao.com/shop/view_shop.htm?user_number_id=%1").arg(i),
                      QStringLiteral("枸杞旗舰店%1").arg(i)});
    }
    return links;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QVector<LinkRecord> links = sampleLinks(Cards);
    const QVector<LinkRecord> today = todaysLinks(links);
    QList<double> items, todayItems, titles;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const Items parsed = itemsOfLinks(links);
        items.append(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        const QStringList listed = titlesOfLinks(links);
        titles.append(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        const Items todays = itemsOfLinks(today);
        todayItems.append(double(timer.nsecsElapsed()) / 1e6);
        const auto withSales = std::count_if(parsed.cbegin(), parsed.cend(), [](const Item &i) { return i.sales; });
        const auto ads = std::count_if(todays.cbegin(), todays.cend(), [](const Item &i) { return i.ad; });
        std::printf("run %d: card_parse_10k_ms %.1f titles_10k_ms %.1f card_parse_10k_today_ms %.1f (%d items, %d "
                    "with sales, %d titles; today %d items, %d ads)\n",
                    run + 1, items.last(), titles.last(), todayItems.last(), int(parsed.size()), int(withSales),
                    int(listed.size()), int(todays.size()), int(ads));
    }
    std::printf("card_parse_10k_ms: %.1f\ntitles_10k_ms: %.1f\ncard_parse_10k_today_ms: %.1f\n", median(items),
                median(titles), median(todayItems));
    const QStringList args = app.arguments();
    if (args.size() > 1 && args.at(1).toDouble() > 0) {
        std::printf("card_parse_share_of_harvest: %.3f\n", median(items) / args.at(1).toDouble());
    }
    return 0;
}
