#pragma once

#include <QString>

class QUrl;

// The hosts that belong to the marketplace itself: its search, its shops, its login and the pages
// its verification is served from. One list, read by everything that must tell the marketplace's
// own pages (a wall, a cookie worth keeping) from anyone else's.

/// True when host (letter case ignored, a leading "." as a cookie domain writes it allowed) is one
/// of the marketplace's domains or a host under one.
bool isMarketplaceHost(const QString &host);

/// True when address is http(s) on a marketplace host.
bool isMarketplaceAddress(const QUrl &address);
