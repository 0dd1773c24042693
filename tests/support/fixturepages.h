#pragma once

#include <QByteArray>
#include <QString>

// A page of count item links; titles repeat every `distinct` links, so a page holds `distinct`
// titles at most. extraBody goes at the end of the body.
QByteArray itemLinksPage(int count, int distinct, const QByteArray &extraBody = {});

// The title of link index on such a page.
QString itemTitle(int index, int distinct);
