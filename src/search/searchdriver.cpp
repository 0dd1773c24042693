#include "searchdriver.h"

#include "searchaddress.h"
#include "titlerules.h"

#include <QCoreApplication>

void runQuery(SearchPaging &search, TitleList &list, StatusPanels &status, const QString &searchHost,
              const QString &keyword, int pages)
{
    // The list and its total never disagree: the old count goes with the old titles.
    list.clear();
    showTotal(status, std::nullopt);
    search.start(buildSearchAddress(searchHost, keyword), pages);
}

void listTitles(TitleList &list, StatusPanels &status, const QStringList &titles)
{
    list.clear();
    for (const QString &title : titles) {
        list.appendLine(title);
    }
    showTotal(status, int(titles.size()));
}

void showTotal(StatusPanels &status, std::optional<int> count)
{
    status.setPanelText(StatusPanels::TotalPanel, count ? totalText(*count) : QString());
}

QString finishText(SearchSession::Finish how, const QUrl &redirectedTo)
{
    switch (how) {
    case SearchSession::Finish::Done:
        return finishedText();
    case SearchSession::Finish::Unreachable:
        return unreachableText();
    case SearchSession::Finish::Abandoned:
        return unfinishedText();
    case SearchSession::Finish::RendererGone:
        return rendererGoneText();
    case SearchSession::Finish::Redirected:
        return redirectedText(pageOriginOf(redirectedTo).host);
    }
    return {};
}

QString finishText(SearchSession::Finish how, int pagesRead, int pages, const QUrl &redirectedTo)
{
    if (how != SearchSession::Finish::Done || pages <= 1) {
        return finishText(how, redirectedTo);
    }
    return finishText(how) + QCoreApplication::translate("TitleHarvest", "（共%1页）").arg(pagesRead);
}

QString processingText(int page, int pages)
{
    if (pages <= 1) {
        return processingText();
    }
    return processingText() + QCoreApplication::translate("TitleHarvest", "（第%1/%2页）").arg(page).arg(pages);
}
