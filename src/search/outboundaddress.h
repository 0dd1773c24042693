#pragma once

#include <QString>

// Host of the maker's site, and the sellers' chat-group page.
extern const QString UpdateHost;
extern const QString GroupLink;

/// The update page's address: product code and version run together under the one key "qq",
/// exactly as given.
QString buildUpdateAddress(const QString &updateHost, const QString &softCode, const QString &version);
