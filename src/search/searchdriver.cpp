#include "searchdriver.h"

#include "searchaddress.h"
#include "titlerules.h"

void runQuery(BrowserControl &browser, TitleList &list, const QString &searchHost, const QString &keyword)
{
    list.clear();
    browser.Navigate(blankAddress());
    browser.Navigate(buildSearchAddress(searchHost, keyword));
}

void harvestTitles(BrowserControl &browser, TitleList &list, StatusPanels &status,
                   const std::function<void()> &processPendingEvents)
{
    list.clear();
    try {
        const int length = browser.linksLength();
        for (int i = 0; i < length; ++i) {
            if (isItemLink(browser.linkHref(i))) {
                const QString title = titleOfLinkText(browser.linkInnerText(i));
                // No event processing between the test and the append: a title is never listed twice.
                if (!title.isEmpty() && list.findLine(title) < 0) {
                    list.appendLine(title);
                }
            }
            processPendingEvents();
        }
    } catch (...) {
        // A page that changed or vanished under the walk ends it; what was listed stays.
    }
    // Also after a failed walk, so the total always describes the list beside it.
    status.setPanelText(StatusPanels::TotalPanel, totalText(list.lineCount()));

    if (!browser.Busy()) {
        list.scrollToTop();
        status.setPanelText(StatusPanels::ActivityPanel, finishedText());
    }
}
