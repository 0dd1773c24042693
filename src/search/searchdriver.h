#pragma once

#include "searchseams.h"
#include "searchsession.h"

#include <QStringList>

#include <optional>

/// The query command: clears the list and its total, and starts search over for keyword on
/// searchHost. Browser failures propagate; the caller decides what the user sees.
void runQuery(SearchSession &search, TitleList &list, StatusPanels &status, const QString &searchHost,
              const QString &keyword);

/// Shows a harvest: the list holds titles, one a line, and the total counts them.
void listTitles(TitleList &list, StatusPanels &status, const QStringList &titles);

/// The total panel: "共[N条]" for count lines, empty without a count. Nothing else writes it.
void showTotal(StatusPanels &status, std::optional<int> count);

/// What the activity panel says once a search is over, for each way it ends.
QString finishText(SearchSession::Finish how);
