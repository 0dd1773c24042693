#pragma once

#include <QString>

/// Hands address to the desktop's default web browser. The outcome is not looked at.
void openInDefaultBrowser(const QString &address);

/// Shows folder in the desktop's file manager. The outcome is not looked at.
void openFolder(const QString &folder);
