#pragma once

#include "item.h"

#include <QString>

/// What the page "宝贝明细" says of the items it lists: how many, how many with sales and their sum,
/// and why there are more items than titles when there are (one title, several shops). A sum of
/// lower bounds ("1万+", "5000+人付款") is one itself and says so with "+".
QString itemsSummaryText(const Items &items);

/// The prices of the items listed: "价格：最低 最小值，中位 …，平均 …，最高 …"; empty when none has a price.
QString itemsPriceText(const Items &items);
