#pragma once

#include <QString>

// Host of the marketplace's search page.
extern const QString SearchHost;

/// The marketplace search address for keyword. The keyword travels as one percent-encoded query
/// value, so "&", "#", "+" or "%" in it can neither cut the address nor add parameters.
QString buildSearchAddress(const QString &searchHost, const QString &keyword);

/// The blank page that every query passes first.
QString blankAddress();
