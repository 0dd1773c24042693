// A search over several result pages as one table of event sequences, on a clock the test moves:
// pages asked for one after the other at a person's pace, each title listed once in page order,
// each item once with its page, and the ways the paging ends.
#include "fakes.h"
#include "searchpaging.h"

#include <QTest>

namespace {
// Plays scripted searches against a real SearchSession and SearchPaging, with a fake browser and
// fake clock in place of engine and time. Each table row gives steps that a small interpreter
// turns into session events or calls on the paging. What the paging signals, and each page it
// opens, is written down with the clock's time and compared with the row's expected lines. Time
// passes only when a step advances the clock, so the times are exact and a row with a 60 second
// wait costs none.
const QString SearchUrl = QStringLiteral("http://s.example.com/search?q=goji");

// "a|b" -> item links titled "a …" and "b …"; "*7" -> an ad's link to item 7; "-" -> no item link.
QVector<LinkRecord> linksNamed(const QString &names)
{
    QVector<LinkRecord> links;
    if (names != u"-") {
        for (QString name : names.split(u'|')) {
            // The star is tested before it is removed, because it chooses the link's address but
            // must not get into the id or the title.
            const bool ad = name.startsWith(u'*');
            name.remove(u'*');
            links.append({(ad ? QStringLiteral("https://click.simba.taobao.com/cc_im?p=x&id=")
                              : QStringLiteral("https://item.example.com/item.htm?id=")) +
                              name,
                          name + QStringLiteral(" goji berries, dried, 500 g")});
        }
    }
    return links;
}

// Undoes linksNamed() for the report: "a goji berries, dried, 500 g" becomes "a" again, and an
// empty list becomes "-".
QString namesOf(const QStringList &titles)
{
    QStringList names;
    for (const QString &title : titles) {
        names.append(title.section(u' ', 0, 0));
    }
    return names.isEmpty() ? QStringLiteral("-") : names.join(u'|');
}
} // namespace

class TestSearchPaging : public QObject
{
    Q_OBJECT

private slots:
    void paging_data();
    void paging();
};

void TestSearchPaging::paging_data()
{
    // Each row below streams its values in the order of these columns, and their types must match
    // exactly: steps, expected reports, then items.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");
    // The items at the end, as "<page>.<place>:<id>", "*" before an ad's: ids tell items apart, so
    // "B" is another shop's item under b's title.
    QTest::addColumn<QString>("items");
    // Steps: query <pages> | page <names> (a page that loads and settles on these titles) | wall (a
    // page that stands on a login wall) | pass <names> (the wall passed to these titles) | fail (a
    // page that gets no answer) | elsewhere (a page sent to another site, with item links) | abandon (the wall window
    // closed) | edit (the user writes into the list) | stop (the user presses 停止) | resume (goes on from the page
    // whose wall window was closed) | wait <ms>. Reported: "<ms> <what>"; open <page>, page K/N, titles, finished <how>
    // <count> <pages read> <why it ended>.
    const auto list = [](std::initializer_list<const char *> lines) {
        QStringList all;
        for (const char *line : lines) {
            all.append(QString::fromUtf8(line));
        }
        return all;
    };
    // The times come from the steps: "page" loads at 0 and settles in 15 advances of 100 ms, hence
    // finished at 1500. The closing wait, here and in other rows, shows that nothing more is
    // reported afterwards.
    QTest::newRow("one page: a search as it always was")
        << list({"query 1", "page a|b", "wait 5000"})
        << list({"0 open 1", "0 page 1/1", "0 titles a|b", "1500 finished Done 2 1 AllPages"})
        << QStringLiteral("1.1:a 1.2:b");
    // Page 1 settles at 1500 and the pause of 1000 ms ends at 2500, when page 2 opens; the same
    // sum gives 5000 for page 3 and 6500 for the end. "B" adds no title beside "b", as the two
    // differ only in case, yet it is an item of its own at 2.1.
    QTest::newRow("three pages in page order, each title once, a second apart")
        << list({"query 3", "page a|b", "wait 1000", "page B|c", "wait 1000", "page d", "wait 5000"})
        << list({"0 open 1", "0 page 1/3", "0 titles a|b", "2500 open 2", "2500 page 2/3", "2500 titles a|b|c",
                 "5000 open 3", "5000 page 3/3", "5000 titles a|b|c|d", "6500 finished Done 4 3 AllPages"})
        << QStringLiteral("1.1:a 1.2:b 2.1:B 2.2:c 3.1:d");
    // Five pages are asked for, but page 2 brings only the known "a". No titles line follows as
    // the list is unchanged, and the search ends as page 2 settles, without a pause or a third
    // page. Page 2 still counts as read.
    QTest::newRow("a page that adds nothing: the market has no more pages")
        << list({"query 5", "page a", "wait 1000", "page a", "wait 5000"})
        << list({"0 open 1", "0 page 1/5", "0 titles a", "2500 open 2", "2500 page 2/5",
                 "4000 finished Done 1 2 NoMorePages"})
        << QStringLiteral("1.1:a");
    QTest::newRow("a page without any item ends it too")
        << list({"query 5", "page a", "wait 1000", "page -", "wait 5000"})
        << list({"0 open 1", "0 page 1/5", "0 titles a", "2500 open 2", "2500 page 2/5",
                 "4000 finished Done 1 2 NoMorePages"})
        << QStringLiteral("1.1:a");
    // The wall stands from 2500, its settling takes the clock to 4000 and the wait to 64000, where
    // "b" is listed. No second "open 2" is expected: passing the wall carries on with the same
    // page. Settling and the pause then give 66500 for page 3.
    QTest::newRow("a wall on page 2 passed: page 2 goes on, and so do the rest; the list stays meanwhile")
        << list({"query 3", "page a", "wait 1000", "wall", "wait 60000", "pass b", "wait 1000", "page c", "wait 5000"})
        << list({"0 open 1", "0 page 1/3", "0 titles a", "2500 open 2", "2500 page 2/3", "64000 titles a|b",
                 "66500 open 3", "66500 page 3/3", "66500 titles a|b|c", "68000 finished Done 3 3 AllPages"})
        << QStringLiteral("1.1:a 2.1:b 3.1:c");
    // The end comes at 4000 and not 2500 because the session stays busy on a wall, so the "wall"
    // step uses up all its 1500 ms before "abandon" runs.
    QTest::newRow("a wall on page 2 closed: unfinished, with the titles so far")
        << list({"query 3", "page a", "wait 1000", "wall", "abandon", "wait 5000"})
        << list({"0 open 1", "0 page 1/3", "0 titles a", "2500 open 2", "2500 page 2/3",
                 "4000 finished Abandoned 1 2 Failed"})
        << QStringLiteral("1.1:a");
    // Resuming at 9000 opens page 2 at once, without the pause, and the count goes on from page
    // 1's title. The search therefore reports finished twice, first as Abandoned and later as
    // Done.
    QTest::newRow("gone on from page 2 after its wall window was closed: page 1's titles stay")
        << list({"query 3", "page a", "wait 1000", "wall", "abandon", "wait 5000", "resume", "page b", "wait 1000",
                 "page c", "wait 5000"})
        << list({"0 open 1", "0 page 1/3", "0 titles a", "2500 open 2", "2500 page 2/3",
                 "4000 finished Abandoned 1 2 Failed", "9000 open 2", "9000 page 2/3", "9000 titles a|b",
                 "11500 open 3", "11500 page 3/3", "11500 titles a|b|c", "13000 finished Done 3 3 AllPages"})
        << QStringLiteral("1.1:a 2.1:b 3.1:c");
    // Only an abandoned search can be resumed: after Unreachable the resume step must leave no
    // report at all, neither an open nor a second finish.
    QTest::newRow("nothing to go on from after a search that ended otherwise")
        << list({"query 3", "page a", "wait 1000", "fail", "resume", "wait 5000"})
        << list({"0 open 1", "0 page 1/3", "0 titles a", "2500 open 2", "2500 page 2/3",
                 "2500 finished Unreachable 1 2 Failed"})
        << QStringLiteral("1.1:a");
    QTest::newRow("page 2 cannot be opened: ended so, with the titles so far")
        << list({"query 3", "page a", "wait 1000", "fail", "wait 5000"})
        << list({"0 open 1", "0 page 1/3", "0 titles a", "2500 open 2", "2500 page 2/3",
                 "2500 finished Unreachable 1 2 Failed"})
        << QStringLiteral("1.1:a");
    // The page offers links x and y, so an empty list shows that they were refused because of the
    // address. The host begins like the login site's but belongs to another domain, so it must not
    // be taken for a login wall.
    QTest::newRow("page 1 sent to another site: no page read, nothing listed")
        << list({"query 3", "elsewhere", "wait 5000"})
        << list({"0 open 1", "0 page 1/3", "0 finished Redirected 0 0 Failed login.taobao.com.evil.example"})
        << QString();
    QTest::newRow("page 2 sent to another site: not counted, no later page, the titles so far stay")
        << list({"query 3", "page a", "wait 1000", "elsewhere", "wait 5000"})
        << list({"0 open 1", "0 page 1/3", "0 titles a", "2500 open 2", "2500 page 2/3",
                 "2500 finished Redirected 1 1 Failed login.taobao.com.evil.example"})
        << QStringLiteral("1.1:a");
    QTest::newRow("the user's edit between pages: no later page")
        << list({"query 3", "page a", "edit", "wait 5000"})
        << list({"0 open 1", "0 page 1/3", "0 titles a", "1500 finished Done 1 1 TakenOver"})
        << QStringLiteral("1.1:a");
    // The edit ends the search at 0, before the page has settled. The later "more" offers "b" as
    // well, and neither a titles line nor an item may come of it.
    QTest::newRow("the user's edit within a page: nothing listed after it")
        << list({"query 3", "partial a", "edit", "more a|b", "wait 5000"})
        << list({"0 open 1", "0 page 1/3", "0 titles a", "0 finished Done 1 1 TakenOver"}) << QStringLiteral("1.1:a");
    // "a" keeps its row from page 1, but its link on page 2 still takes up place 1, which is why
    // "b" is shown as 2.2.
    QTest::newRow("stopped within page 2: what is listed stays, no later page")
        << list({"query 3", "page a", "wait 1000", "partial a|b", "stop", "more a|b|c", "wait 5000"})
        << list({"0 open 1", "0 page 1/3", "0 titles a", "2500 open 2", "2500 page 2/3", "2500 titles a|b",
                 "2500 finished Done 2 2 Stopped"})
        << QStringLiteral("1.1:a 2.2:b");
    QTest::newRow("stopped in the pause between pages")
        << list({"query 3", "page a", "stop", "wait 5000"})
        << list({"0 open 1", "0 page 1/3", "0 titles a", "1500 finished Done 1 1 Stopped"}) << QStringLiteral("1.1:a");
    // Item 7 is first met as an ad at 1.2; once page 2 has it as a result, that row goes and 2.1
    // takes its place. Item 8 stays an ad at 1.3, so ads count when places are given, though they
    // add nothing to the titles or to the count of 3.
    QTest::newRow("an ad's item met as a result on a later page: the result's row, ads listing no title")
        << list({"query 2", "page a|*7|*8", "wait 1000", "page 7|c", "wait 5000"})
        << list({"0 open 1", "0 page 1/2", "0 titles a", "2500 open 2", "2500 page 2/2", "2500 titles a|7|c",
                 "4000 finished Done 3 2 AllPages"})
        << QStringLiteral("1.1:a 1.3:*8 2.1:7 2.2:c");
    QTest::newRow("a result's item met as an ad on a later page stays the result")
        << list({"query 2", "page 7|a", "wait 1000", "page *7|c", "wait 5000"})
        << list({"0 open 1", "0 page 1/2", "0 titles 7|a", "2500 open 2", "2500 page 2/2", "2500 titles 7|a|c",
                 "4000 finished Done 3 2 AllPages"})
        << QStringLiteral("1.1:7 1.2:a 2.2:c");
    // The first search is dropped without a finished report. The new one opens page 1 at 1500
    // straight away, and the old pause, due at 2500, must not open anything.
    QTest::newRow("a new query during the pause starts over")
        << list({"query 3", "page a", "query 2", "page b", "wait 1000", "page c", "wait 5000"})
        << list({"0 open 1", "0 page 1/3", "0 titles a", "1500 open 1", "1500 page 1/2", "1500 titles b", "4000 open 2",
                 "4000 page 2/2", "4000 titles b|c", "5500 finished Done 2 2 AllPages"})
        << QStringLiteral("1.1:b 2.1:c");
}

void TestSearchPaging::paging()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    QFETCH(QString, items);

    // Built anew for each row, so no state passes from one to the next. The order matters: the
    // session works on the browser and clock, and the paging on the session and its own clock, so
    // each must outlive what is declared after it.
    FakeBrowser browser;
    FakeClock clock;
    FakeClock pagingClock(clock);
    SearchSession session(browser, clock);
    SearchPaging paging(session, pagingClock);
    QStringList reported;
    const auto report = [&](const QString &what) { reported.append(QString::number(clock.now()) + u' ' + what); };
    // Records each page as the browser is told to open it. Page 1's address has no page parameter,
    // so it is reported as 1; for later pages the number is read from the address.
    browser.onCommand = [&](const QString &command) {
        if (command == u"open") {
            const QString address = browser.navigations.constLast();
            report(QStringLiteral("open ") + (address.contains(QStringLiteral("&page="))
                                                  ? address.section(QStringLiteral("&page="), 1)
                                                  : QStringLiteral("1")));
        }
    };
    connect(&paging, &SearchPaging::pageStarted, this,
            [&](int page, int pages) { report(QStringLiteral("page %1/%2").arg(page).arg(pages)); });
    connect(&paging, &SearchPaging::titlesChanged, this,
            [&](const QStringList &titles) { report(QStringLiteral("titles ") + namesOf(titles)); });
    // Each signal replaces the whole list, so only the items as they stand at the end are
    // compared, not the steps on the way.
    QStringList itemsShown;
    connect(&paging, &SearchPaging::itemsChanged, this, [&](const Items &found) {
        itemsShown.clear();
        for (const Item &item : found) {
            itemsShown.append(QStringLiteral("%1.%2:%3%4")
                                  .arg(item.page)
                                  .arg(item.place)
                                  .arg(item.ad ? QStringLiteral("*") : QString(), item.id));
        }
    });
    // The ending is read from the paging inside the handler, so it must be set before finished is
    // emitted. The host is added only when the session was redirected elsewhere.
    connect(&paging, &SearchPaging::finished, this, [&](SearchSession::Finish how, int count, int pagesRead) {
        report(QStringLiteral("finished %1 %2 %3 %4")
                   .arg(QString::fromLatin1(QMetaEnum::fromType<SearchSession::Finish>().valueToKey(int(how))))
                   .arg(count)
                   .arg(pagesRead)
                   .arg(QString::fromLatin1(
                       QMetaEnum::fromType<SearchPaging::Ending>().valueToKey(int(paging.ending())))) +
               (session.redirectedTo().isEmpty() ? QString() : u' ' + session.redirectedTo().host()));
    });

    // The page on screen: its document and the titles its links give. Reads are answered at once.
    int documents = 0;
    QString document;
    QString names = QStringLiteral("-");
    quint64 answered = 0;
    const auto answerReads = [&] {
        // Answers each read once, by its number. The number is noted before the call because
        // handling the links may ask for another read, which the loop then picks up.
        while (browser.pendingRead != answered) {
            answered = browser.pendingRead;
            session.linksRead(answered, LinkSnapshot{document, linksNamed(names)});
        }
    };
    const auto load = [&](const QString &address, bool queried, bool parsed) {
        // Follows the order of a real load: start, address, document, then its links. A load that
        // the test's query caused carries the browser's navigation number, one the page made
        // itself carries 0, as when a wall is passed. Each load gets a new document name, so that
        // it differs from the page before.
        session.loadStarted(LoadStart{queried ? browser.navigation : 0, QUrl(address)});
        session.addressChanged(QUrl(address));
        document = QStringLiteral("d%1").arg(++documents);
        session.documentCreated(document);
        if (parsed) {
            session.documentReady(document);
        } else {
            // The document is still being parsed here, so its links are announced as a change and
            // not by the document being ready.
            session.linksChanged(document);
        }
        answerReads();
    };
    const auto settle = [&](const QString &address, bool queried) {
        session.loadEnded(LoadEnd{queried ? browser.navigation : 0, QUrl(address)});
        answerReads();
        // The loop stops as soon as the session is done. The bound of 15 steps is needed for a
        // wall, on which the session stays busy.
        for (int i = 0; i < 15 && session.Busy(); ++i) {
            clock.advance(100);
            answerReads();
        }
    };
    const QString login = QStringLiteral("https://login.taobao.com/member/login.jhtml");
    const QString elsewhere = QStringLiteral("http://login.taobao.com.evil.example/member/login.jhtml");
    for (const QString &step : steps) {
        const QStringList words = step.split(u' ');
        const QString &verb = words.at(0);
        // Pages answer at the address last asked for, so a row must wait out the pause before its
        // next "page" step, or the old page would load again.
        const QString current = browser.navigations.isEmpty() ? SearchUrl : browser.navigations.constLast();
        if (verb == u"query") {
            paging.start(SearchUrl, words.at(1).toInt());
        } else if (verb == u"page" || verb == u"pass") {
            names = words.at(1);
            load(current, verb == u"page", true);
            settle(current, verb == u"page");
        } else if (verb == u"partial") {
            names = words.at(1);
            load(current, true, false);
        } else if (verb == u"more") {
            names = words.at(1);
            session.linksChanged(document);
            // A change in the links is read only after this notice time, so the clock has to move
            // before there is a read to answer.
            clock.advance(SearchSession::ChangeNoticeMs);
            answerReads();
        } else if (verb == u"wall") {
            names = QStringLiteral("-");
            load(login, true, true);
            settle(login, true);
        } else if (verb == u"elsewhere") {
            names = QStringLiteral("x|y");
            load(elsewhere, true, true);
            settle(elsewhere, true);
        } else if (verb == u"fail") {
            session.loadStarted(LoadStart{browser.navigation, QUrl(current)});
            session.loadEnded(LoadEnd{browser.navigation, QUrl(current), LoadEnd::Outcome::NoAnswer});
        } else if (verb == u"abandon") {
            session.abandon();
        } else if (verb == u"edit") {
            paging.end();
        } else if (verb == u"stop") {
            paging.stop();
        } else if (verb == u"resume") {
            paging.resume();
        } else if (verb == u"wait") {
            const int ms = words.at(1).toInt();
            // Moves in steps of 100 ms so that reads asked for on the way are answered near their
            // time, not all at the end. Waits should be multiples of 100, as 250 would move the
            // clock by 300.
            for (int waited = 0; waited < ms; waited += 100) {
                clock.advance(100);
                answerReads();
            }
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step: ") + step));
        }
    }
    // Prints the whole sequence, because the comparison below names only the first entry that
    // differs.
    if (reported != expected) {
        qWarning().noquote() << "reported:" << reported.join(QStringLiteral(", "));
    }
    QCOMPARE(reported, expected);
    QCOMPARE(itemsShown.join(u' '), items);
}

QTEST_GUILESS_MAIN(TestSearchPaging)
#include "tst_searchpaging.moc"
