#pragma once

#include <QString>

// Host of the maker's site, and the sellers' chat-group page.
extern const QString UpdateHost;
extern const QString GroupLink;

/// The update page's address: product code and version run together under the one key "qq",
/// exactly as given.
QString buildUpdateAddress(const QString &updateHost, const QString &softCode, const QString &version);

/// Whether an item's address may go to the default browser: an absolute http or https address with
/// a host. A page's link can be anything (javascript:, file:, a custom scheme a desktop would run).
bool isWebAddress(const QString &address);
