#pragma once

#include <QString>

class QWidget;

// Host of the maker's site, and the sellers' chat-group page.
extern const QString UpdateHost;
extern const QString GroupLink;

/// The update page's address: product code and version run together under the one key "qq",
/// exactly as given.
QString buildUpdateAddress(const QString &updateHost, const QString &softCode, const QString &version);

/// Hands address to the desktop's default web browser. The outcome is not looked at.
void openInDefaultBrowser(QWidget *owner, const QString &address);
