#pragma once

#include "searchseams.h"

#include <QStringList>

class SearchSession;

/// The query command: clears the list and its total, and starts search over for keyword on
/// searchHost. Browser failures propagate; the caller decides what the user sees.
void runQuery(SearchSession &search, TitleList &list, StatusPanels &status, const QString &searchHost,
              const QString &keyword);

/// Shows a harvest: the list holds titles, one a line, and the total counts them.
void listTitles(TitleList &list, StatusPanels &status, const QStringList &titles);
