#pragma once

#include "searchpaging.h"
#include "searchseams.h"
#include "searchsession.h"

#include <QStringList>

#include <optional>

/// The query command: clears the list and its total, and starts search over pages result pages for
/// keyword on searchHost. Browser failures propagate; the caller decides what the user sees.
void runQuery(SearchPaging &search, TitleList &list, StatusPanels &status, const QString &searchHost,
              const QString &keyword, int pages = 1);

/// Shows a harvest: the list holds titles, one a line, and the total counts them.
void listTitles(TitleList &list, StatusPanels &status, const QStringList &titles);

/// The total panel: "共[N条]" for count lines, empty without a count. Nothing else writes it.
void showTotal(StatusPanels &status, std::optional<int> count);

/// What the activity panel says once a search is over, for each way it ends; redirectedTo is where
/// a search that ended Redirected was sent.
QString finishText(SearchSession::Finish how, const QUrl &redirectedTo = {});
/// The same for a search of pages pages that ended on page page, which says why it ended there:
/// how many pages were read, where the user stopped it, or whose wall window was closed.
QString finishText(SearchSession::Finish how, SearchPaging::Ending ending, int page, int pages,
                   const QUrl &redirectedTo = {});
/// The button that goes on from page K, whose wall window was closed.
QString resumeText(int page);
/// What the activity panel says while page K of N runs.
QString processingText(int page, int pages);
