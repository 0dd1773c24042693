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
    // Tests whether a count is present, not its value: 0 still goes through totalText, only
    // nullopt blanks the panel.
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

QString finishText(SearchSession::Finish how, SearchPaging::Ending ending, int page, int pages,
                   const QUrl &redirectedTo)
{
    switch (ending) {
    case SearchPaging::Ending::Failed:
        // The pages before the wall are listed, and the search is over for them.
        if (how == SearchSession::Finish::Abandoned && page > 1) {
            return finishedText() + QCoreApplication::translate("TitleHarvest", "（第%1页的验证窗口已关闭）").arg(page);
        }
        return finishText(how, redirectedTo);
    case SearchPaging::Ending::Stopped:
        return finishedText() + QCoreApplication::translate("TitleHarvest", "（在第%1页停止）").arg(page);
    case SearchPaging::Ending::NoMorePages:
        if (pages > 1 && page > 1) {
            return finishedText() +
                   QCoreApplication::translate("TitleHarvest", "（共%1页，第%2页没有新宝贝）").arg(page - 1).arg(page);
        }
        break;
    case SearchPaging::Ending::AllPages:
    case SearchPaging::Ending::TakenOver:
        if (pages > 1) {
            return finishedText() + QCoreApplication::translate("TitleHarvest", "（共%1页）").arg(page);
        }
        break;
    }
    return finishedText();
}

QString resumeText(int page)
{
    return QCoreApplication::translate("TitleHarvest", "从第%1页继续").arg(page);
}

QString processingText(int page, int pages)
{
    if (pages <= 1) {
        return processingText();
    }
    return processingText() + QCoreApplication::translate("TitleHarvest", "（第%1/%2页）").arg(page).arg(pages);
}
