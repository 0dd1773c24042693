#pragma once

#include "searchsession.h"
#include "sessionclock.h"

#include <QObject>
#include <QStringList>

/// A search over several result pages, one after the other, free of widgets and of the engine:
/// each page has the whole life of a search (titles as they come, settling, walls, failures), and
/// the list holds the titles of all pages in page order, each once. The paging ends after the pages
/// asked for, at a page that adds no title (the market has no more), at a page's failure or closed
/// wall, at a page sent to another site (which is no page read), or when the user takes the list over.
class SearchPaging final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchPaging)

public:
    // A person's pace: the next page is asked for this long after the previous one finished.
    static constexpr qint64 PagePauseMs = 1000;
    static constexpr int MaxPages = 10;

    /// Why the last search ended, for what the seller is told.
    enum class Ending {
        AllPages,    // every page asked for was read
        NoMorePages, // the page reached added no title: the market has no more
        TakenOver,   // the user wrote into the list
        Stopped,     // the user stopped it
        Failed,      // a page's own failure or closed wall
    };
    Q_ENUM(Ending)

    /// Pages go through session; clock times the pauses between them.
    SearchPaging(SearchSession &session, SessionClock &clock, QObject *parent = nullptr);
    ~SearchPaging() override;

    /// Starts over with page 1 at address, then pages 2 … pages (address with "&page=K"). A refusal
    /// of the browser propagates, and the paging then stays as it was.
    void start(const QString &address, int pages);
    /// The user took the list over: nothing more is listed and no later page is asked for.
    void end();
    /// The user stopped the search: the same, keeping what is listed.
    void stop();
    /// Whether the last search ended at a page whose wall window was closed, with pages before it
    /// read: it can go on from that page.
    bool canResume() const;
    /// Goes on from that page, as if its wall had been passed: the titles of the pages before stay,
    /// and the pages after it follow. A refusal of the browser propagates.
    void resume();

    bool Busy() const { return m_running; }
    int page() const { return m_page; }
    int pages() const { return m_pages; }
    /// Why the last search ended; meaningful once it has.
    Ending ending() const { return m_ending; }

    /// The address of page K of a search at address.
    static QString pageAddress(const QString &address, int page);

signals:
    /// Page K of N is asked for.
    void pageStarted(int page, int pages);
    /// The titles of all pages read so far: the list shows these now.
    void titlesChanged(const QStringList &titles);
    /// The items of all pages read so far, each once, with their page; before the titles they name.
    void itemsChanged(const Items &items);
    /// The search is over after pagesRead pages; count titles were listed.
    void finished(SearchSession::Finish how, int count, int pagesRead);

private:
    void handleTitles(const QStringList &pageTitles);
    void handleItems(const Items &pageItems);
    void handleFinished(SearchSession::Finish how);
    void startPage(int page);
    void finish(SearchSession::Finish how);
    void endByUser(Ending ending);

    SearchSession &m_session;
    SessionClock &m_clock;
    QString m_address;
    int m_pages = 1;
    int m_page = 0;
    bool m_running = false;
    Ending m_ending = Ending::AllPages;
    SearchSession::Finish m_finish = SearchSession::Finish::Done;
    // The titles of the pages before this one, and of all pages read so far.
    QStringList m_before;
    QStringList m_titles;
    // The same for the items.
    Items m_itemsBefore;
    Items m_items;
};
