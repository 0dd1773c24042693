#pragma once

#include "searchseams.h"

#include <functional>

/// The query command: clears the list and sends the browser to the blank page, then to the
/// search address for keyword. Browser failures propagate; the caller decides what the user sees.
void runQuery(BrowserControl &browser, TitleList &list, const QString &searchHost, const QString &keyword);

/// Rebuilds the list from the links of the browser's current document: the title of every item
/// link that has one, each title once (letter case ignored, first kept), in document order. Sets the
/// total, and once the browser is idle scrolls to the top and shows the finished text.
/// processPendingEvents runs after every link; handlers that run inside it may change the list,
/// the document, or start a nested harvest. A failed read ends the walk silently, keeping what
/// was listed; a failure to read Busy propagates.
void harvestTitles(BrowserControl &browser, TitleList &list, StatusPanels &status,
                   const std::function<void()> &processPendingEvents);
