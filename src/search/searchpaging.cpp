#include "searchpaging.h"

#include <QHash>
#include <QSet>

SearchPaging::SearchPaging(SearchSession &session, SessionClock &clock, QObject *parent)
    : QObject(parent), m_session(session), m_clock(clock)
{
    connect(&m_session, &SearchSession::itemsChanged, this, &SearchPaging::handleItems);
    connect(&m_session, &SearchSession::titlesChanged, this, &SearchPaging::handleTitles);
    connect(&m_session, &SearchSession::finished, this, &SearchPaging::handleFinished);
}

SearchPaging::~SearchPaging()
{
    // The alarm's callback holds this, so it must not outlive the object.
    m_clock.clearAlarm();
}

QString SearchPaging::pageAddress(const QString &address, int page)
{
    return page <= 1 ? address : address + QStringLiteral("&page=%1").arg(page);
}

void SearchPaging::start(const QString &address, int pages)
{
    m_clock.clearAlarm();
    m_session.start(address);
    m_address = address;
    // 0 pages become 1, and 25 become MaxPages.
    m_pages = qBound(1, pages, MaxPages);
    m_page = 1;
    m_running = true;
    m_before.clear();
    m_titles.clear();
    m_itemsBefore.clear();
    m_items.clear();
    emit itemsChanged(m_items);
    emit pageStarted(m_page, m_pages);
}

void SearchPaging::end()
{
    endByUser(Ending::TakenOver);
}

void SearchPaging::stop()
{
    endByUser(Ending::Stopped);
}

bool SearchPaging::canResume() const
{
    return !m_running && m_ending == Ending::Failed && m_finish == SearchSession::Finish::Abandoned && m_page > 1;
}

void SearchPaging::resume()
{
    if (!canResume()) {
        return;
    }
    m_clock.clearAlarm();
    m_session.start(pageAddress(m_address, m_page));
    m_running = true;
    // What the closed page had shown is dropped with it.
    m_titles = m_before;
    m_items = m_itemsBefore;
    emit pageStarted(m_page, m_pages);
}

void SearchPaging::endByUser(Ending ending)
{
    if (!m_running) {
        return;
    }
    // Over before the page's own end is told, so nothing of it comes after the user's edit.
    m_running = false;
    m_ending = ending;
    m_clock.clearAlarm();
    m_session.end();
    emit finished(SearchSession::Finish::Done, int(m_titles.size()), m_page);
}

void SearchPaging::handleTitles(const QStringList &pageTitles)
{
    if (!m_running) {
        return;
    }
    // Each report carries the page's full list, so the merge restarts from the earlier pages. With
    // "Cup" before, a page of "cup" and "Bowl" gives "Cup", "Bowl".
    QStringList titles = m_before;
    QSet<QString> seen;
    for (const QString &title : std::as_const(m_before)) {
        seen.insert(title.toCaseFolded());
    }
    for (const QString &title : pageTitles) {
        if (!seen.contains(title.toCaseFolded())) {
            seen.insert(title.toCaseFolded());
            titles.append(title);
        }
    }
    if (titles != m_titles) {
        m_titles = titles;
        emit titlesChanged(m_titles);
    }
}

void SearchPaging::handleItems(const Items &pageItems)
{
    if (!m_running) {
        return;
    }
    // Earlier pages' items by key: whether each was met only through ads.
    QHash<QString, bool> before;
    for (const Item &item : std::as_const(m_itemsBefore)) {
        before.insert(item.key(), item.ad);
    }
    // An earlier page's ad whose item this page shows as a result becomes that result's row.
    QSet<QString> promoted;
    QSet<QString> taken;
    Items added;
    for (Item item : pageItems) {
        if (taken.contains(item.key())) {
            continue;
        }
        const auto earlier = before.constFind(item.key());
        if (earlier != before.cend()) {
            if (!*earlier || item.ad) {
                continue;
            }
            promoted.insert(item.key());
        }
        taken.insert(item.key());
        item.page = m_page;
        added.append(item);
    }
    Items items;
    items.reserve(m_itemsBefore.size() + added.size());
    for (const Item &item : std::as_const(m_itemsBefore)) {
        if (!promoted.contains(item.key())) {
            items.append(item);
        }
    }
    items += added;
    if (items != m_items) {
        m_items = items;
        emit itemsChanged(m_items);
    }
}

void SearchPaging::handleFinished(SearchSession::Finish how)
{
    if (!m_running) {
        return;
    }
    // A page that adds nothing (or has no item at all) is past the market's last page.
    const bool added = m_titles.size() > m_before.size();
    if (how != SearchSession::Finish::Done || m_page >= m_pages || !added) {
        m_ending = how != SearchSession::Finish::Done ? Ending::Failed : added ? Ending::AllPages : Ending::NoMorePages;
        finish(how);
        return;
    }
    m_before = m_titles;
    m_itemsBefore = m_items;
    m_clock.setAlarm(m_clock.now() + PagePauseMs, [this] { startPage(m_page + 1); });
}

void SearchPaging::startPage(int page)
{
    if (!m_running) {
        return;
    }
    try {
        m_session.start(pageAddress(m_address, page));
    } catch (...) {
        // The first page's address was taken; a later one is the same with a number added.
        m_ending = Ending::Failed;
        finish(SearchSession::Finish::Unreachable);
        return;
    }
    m_page = page;
    emit pageStarted(m_page, m_pages);
}

void SearchPaging::finish(SearchSession::Finish how)
{
    m_running = false;
    m_finish = how;
    m_clock.clearAlarm();
    // A page sent to another site was never read.
    const int pagesRead = how == SearchSession::Finish::Redirected ? m_page - 1 : m_page;
    emit finished(how, int(m_titles.size()), pagesRead);
}
