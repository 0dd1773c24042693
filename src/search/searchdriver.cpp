#include "searchdriver.h"

#include "searchaddress.h"
#include "searchsession.h"
#include "titlerules.h"

void runQuery(SearchSession &search, TitleList &list, StatusPanels &status, const QString &searchHost,
              const QString &keyword)
{
    // The list and its total never disagree: the old count goes with the old titles.
    list.clear();
    status.setPanelText(StatusPanels::TotalPanel, QString());
    search.start(buildSearchAddress(searchHost, keyword));
}

void listTitles(TitleList &list, StatusPanels &status, const QStringList &titles)
{
    list.clear();
    for (const QString &title : titles) {
        list.appendLine(title);
    }
    status.setPanelText(StatusPanels::TotalPanel, totalText(int(titles.size())));
}
