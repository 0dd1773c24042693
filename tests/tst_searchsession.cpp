// The life of a search as one table of event sequences, on a clock the test moves: what the
// browser reports in, what the search reports out and asks of the browser, and when.
#include "fakes.h"
#include "recording.h"
#include "searchsession.h"

#include <QTest>

namespace {
// The query address given to start() in each row and the address behind the name "search", so a
// "load search" step reports the very page the query asked for.
const QString SearchUrl = QStringLiteral("http://s.taobao.com/search?q=goji");
// Added to each item title by linksNamed and cut off again by namesOf, so rows can use one-letter
// names while the search sees titles of ordinary length. Both sides must use the same text, since
// namesOf cuts by length without checking what it removes.
const QString TitleTail = QStringLiteral(" goji berries, dried, 500 g");

// Turns the short names used in steps into URLs. A name missing from the table is parsed as a URL
// itself, so a full address can stand in a step, but a misspelt name raises no error and becomes a
// relative URL without a host.
QUrl addressNamed(const QString &name)
{
    // The names matter by host and path together: "fakelogin" and "evilpunish" carry the
    // marketplace's host name as a prefix, or its verification path, on a foreign host, and the
    // rows using them expect neither to count as a wall.
    static const QHash<QString, QString> addresses{
        {QStringLiteral("search"), SearchUrl},
        {QStringLiteral("search2"), QStringLiteral("http://s.taobao.com/search?q=goji&page=2")},
        {QStringLiteral("login"), QStringLiteral("https://login.taobao.com/member/login.jhtml?redirect=x")},
        {QStringLiteral("loginpath"), QStringLiteral("https://passport.alibaba.com/havanaone/login/login.htm")},
        {QStringLiteral("market"), QStringLiteral("https://www.taobao.com/markets/summer")},
        {QStringLiteral("punish"), QStringLiteral("http://s.taobao.com/_____tmd_____/punish?x5secdata=1")},
        // Other sites.
        {QStringLiteral("sms"), QStringLiteral("https://sms.example.net/check")},
        {QStringLiteral("campaign"), QStringLiteral("https://campaign.example.org/summer")},
        {QStringLiteral("fakelogin"), QStringLiteral("http://login.taobao.com.evil.example/member/login.jhtml")},
        {QStringLiteral("evilpunish"), QStringLiteral("http://evil.example/_____tmd_____/punish?x5secdata=1")},
    };
    return QUrl(addresses.value(name, name));
}

// "a|b" -> item links whose titles are "a" and "b" with the tail; "-" -> no links.
QVector<LinkRecord> linksNamed(const QString &names)
{
    QVector<LinkRecord> links;
    // "-" has to be caught before the split, which would otherwise make it an item with the title
    // "-". For "a|b" the result is three links: the items a and b, and the list link added below.
    if (names != u"-") {
        const QStringList parts = names.split(u'|');
        for (const QString &name : parts) {
            links.append({QStringLiteral("https://item.example.com/item.htm?id=") + name, name + TitleTail});
        }
    }
    // Added even for "-", so a document with "no links" still holds one that is no item. If the
    // search took it for a title, it would show up as an extra name or a higher count in the log.
    links.append({QStringLiteral("https://s.example.com/list"), QStringLiteral("a link to another list, long")});
    return links;
}

// The reverse of linksNamed for the log: two titles with the tail become "a|b", and an empty list
// becomes "-". Order and duplicates are kept, so a changed order of titles fails a row too.
QString namesOf(const QStringList &titles)
{
    QStringList names;
    for (const QString &title : titles) {
        names.append(title.chopped(TitleTail.size()));
    }
    return names.isEmpty() ? QStringLiteral("-") : names.join(u'|');
}

// Reads the word after "end". The status is written for "http<N>" alone, "http503" giving 503, so
// the caller has to set it to 0 beforehand.
LoadEnd::Outcome outcomeNamed(const QString &name, int *status)
{
    if (name.startsWith(u"http")) {
        *status = name.mid(4).toInt();
        return LoadEnd::Outcome::HttpError;
    }
    if (name == u"stopped") {
        return LoadEnd::Outcome::Stopped;
    }
    if (name == u"noanswer") {
        return LoadEnd::Outcome::NoAnswer;
    }
    // Reached by "ok", and by any other word not matched above: a misspelt outcome counts as
    // success instead of failing the row.
    return LoadEnd::Outcome::Succeeded;
}
} // namespace

// Qt Test runs the private slots as tests and calls the slot with the suffix _data first to fill
// the table for its namesake. The names of each pair must therefore stay matched.
class TestSearchSession : public QObject
{
    Q_OBJECT

private slots:
    void life_data();
    void life();
    void recordedByTheDriver_data();
    void recordedByTheDriver();
};

void TestSearchSession::life_data()
{
    // QFETCH in life() looks the columns up by these names and types, and the values streamed into
    // a row fill them in this order, steps before expected.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");

    // Steps: start | load <address> (its start, and the page's address) | attempt <address> (its start
    // alone) | late <address> (a start told after its documents) | end ok|stopped|noanswer|http<N> |
    // created|ready|changed <doc> | links <doc> <names> [<address>: where the document says it is]|nodoc | wait <ms> |
    // frame [<address>] | gone | stop | abandon | takeover (the user takes the list over). Reported:
    // "<ms> <what>"; begin, titles, wall, passed, finished, and the browser's read, stop, blank (a navigation to the
    // blank page after the start's own).
    const QStringList opening{QStringLiteral("start"), QStringLiteral("load search"), QStringLiteral("created d1"),
                              QStringLiteral("ready d1")};
    // Puts the opening in front of a row's own steps unless open is false. Rows pass false when
    // they need another address, no "ready", or something between the opening's steps. The opening
    // by itself logs "0 begin" from the load and "0 read" from the ready document.
    const auto steps = [&opening](std::initializer_list<const char *> more, bool open = true) {
        QStringList all = open ? opening : QStringList{};
        for (const char *step : more) {
            all.append(QString::fromUtf8(step));
        }
        return all;
    };
    const auto log = [](std::initializer_list<const char *> lines) {
        QStringList all;
        for (const char *line : lines) {
            all.append(QString::fromUtf8(line));
        }
        return all;
    };

    // The read at 2100 is the settle check: the titles changed at 600, and 600 + 1500 = 2100. The
    // split wait of 1499 and 1 shows that nothing happens at 2099. The check's answer equals the
    // list already reported, which is what lets the search finish.
    QTest::newRow("titles drawn after the load: finished 1.5 s after the last change")
        << steps({"links d1 -", "end ok", "links d1 -", "wait 600", "changed d1", "links d1 a|b", "wait 1499", "wait 1",
                  "links d1 a|b"})
        << log({"0 begin", "0 read", "0 read", "600 read", "600 titles a|b", "2100 read", "2100 finished Done 2",
                "2100 blank"});
    // The change at 300 comes while the read asked at 0 is unanswered, so it is remembered and
    // read after that answer. The two equal answers at the end serve different reads: the first
    // answers the one from 300, the second the check asked at 1800.
    QTest::newRow("first titles of a parsed document: the page's own requests go on; a second batch, finished after it")
        << steps({"links d1 a", "wait 300", "changed d1", "links d1 a|b", "end stopped", "wait 1500", "links d1 a|b",
                  "links d1 a|b"})
        << log({"0 begin", "0 read", "0 titles a", "0 read", "300 titles a|b", "300 read", "1800 read",
                "1800 finished Done 2", "1800 blank"});
    // Without "ready", the first titles bring no follow-up read, unlike in the row above. The row
    // has no "end" step either: titles that stay the same for 1.5 s after the document is parsed
    // are enough to finish.
    QTest::newRow("first titles while the document still arrives: listed, its load goes on until parsed")
        << steps({"start", "load search", "created d1", "changed d1", "links d1 a", "wait 400", "ready d1",
                  "links d1 a|b", "wait 1500", "links d1 a|b"},
                 false)
        << log({"0 begin", "0 read", "0 titles a", "400 read", "400 titles a|b", "1900 read", "1900 finished Done 2",
                "1900 blank"});
    // Settling from 0 would have asked for a check at 1500, but the new document at 1000 cancels
    // it. The "links d2 a" step at 1600 answers no open read, so its title is not reported; the
    // list is next read when d2 announces a change at 2000.
    QTest::newRow("the page comes again as a new document while it settles: its quiet counts from there")
        << steps({"links d1 a|b", "end ok", "links d1 a|b", "wait 1000", "created d2", "wait 600", "links d2 a",
                  "wait 400", "changed d2", "links d2 a|b|c", "wait 1500", "links d2 a|b|c"})
        << log({"0 begin", "0 read", "0 titles a|b", "0 read", "2000 read", "2000 titles a|b|c", "3500 read",
                "3500 finished Done 3", "3500 blank"});
    // The read asked at 0 may have seen half a document, so "ready" asks again without waiting for
    // its answer or for the 200 ms spacing between reads.
    QTest::newRow("document ready while a change's read is in flight: read again at once")
        << steps({"start", "load search", "created d1", "changed d1", "wait 50", "ready d1", "links d1 -"}, false)
        << log({"0 begin", "0 read", "50 read"});
    // The stop ends the arrival as "ready" would: the document is read at once and its titles
    // settle from there, although it is never reported as parsed.
    QTest::newRow("the user's stop cuts a document still arriving")
        << steps({"start", "load search", "created d1", "changed d1", "links d1 a", "stop", "links d1 a", "wait 1500",
                  "links d1 a"},
                 false)
        << log({"0 begin", "0 read", "0 titles a", "0 stop", "0 read", "1500 read", "1500 finished Done 1",
                "1500 blank"});
    // The read asked at 0 stays open until 5500. Finishing at 1500 on silence would have reported
    // one title where the late answer brings two.
    QTest::newRow("a slow read of a document that answered before is awaited, not taken for no change")
        << steps({"links d1 a", "end stopped", "wait 1500", "wait 4000", "links d1 a|b", "wait 1500", "links d1 a|b",
                  "links d1 a|b"})
        << log({"0 begin", "0 read", "0 titles a", "0 read", "5500 titles a|b", "5500 read", "7000 read",
                "7000 finished Done 2", "7000 blank"});
    // The answer at 1500 belongs to the read asked at 0 and cannot vouch for the change at 1400. A
    // fresh read is asked instead, finds a second title, and settling starts over: 1500 + 1500 =
    // 3000.
    QTest::newRow("a read in flight when the settle time comes confirms nothing: the page may hold more by now")
        << steps({"links d1 a", "end stopped", "wait 1400", "changed d1", "wait 100", "links d1 a", "links d1 a|b",
                  "wait 1500", "links d1 a|b"})
        << log({"0 begin", "0 read", "0 titles a", "0 read", "1500 read", "1500 titles a|b", "3000 read",
                "3000 finished Done 2", "3000 blank"});
    // The check itself can bring news. Its answer at 1500 holds a first title, so it is reported
    // and a new 1.5 s begins, ending at 3000 instead of finishing on the old empty list.
    QTest::newRow("titles changed during the last read: settling starts over")
        << steps({"links d1 -", "end ok", "links d1 -", "wait 1500", "links d1 a", "wait 1500", "links d1 a"})
        << log({"0 begin", "0 read", "0 read", "1500 read", "1500 titles a", "3000 read", "3000 finished Done 1",
                "3000 blank"});
    // Settling counts from the last change of titles, at 0, and not from the change signal at
    // 1000: the check comes at 1500, not at 2500.
    QTest::newRow("a link text change that leaves the titles alone changes nothing")
        << steps({"links d1 a", "end stopped", "wait 1000", "changed d1", "links d1 a", "wait 500", "links d1 a",
                  "links d1 a"})
        << log({"0 begin", "0 read", "0 titles a", "0 read", "1000 read", "1500 read", "1500 finished Done 1",
                "1500 blank"});
    // The two changes at 50 share one read at 200, and those at 210 and 250 share one at 400. Each
    // is put off until 200 ms after the read before it, so a burst of signals costs a single read
    // and the last change is still seen.
    QTest::newRow("link changes read at most once per 200 ms")
        << steps({"links d1 a", "end stopped", "links d1 a", "wait 50", "changed d1", "changed d1", "wait 150",
                  "links d1 a", "wait 10", "changed d1", "wait 40", "changed d1", "wait 150", "links d1 a"})
        << log({"0 begin", "0 read", "0 titles a", "0 read", "200 read", "400 read"});
    // The wait of 40 s outlasts the 30 s limits as well, so a timer left running after the finish
    // would show up in the log.
    QTest::newRow("nothing after finished: no reads, no titles, no reaction to the page's navigations")
        << steps({"links d1 -", "end ok", "links d1 -", "wait 1500", "links d1 -", "changed d1", "links d1 a",
                  "load search2", "created d2", "ready d2", "end ok", "wait 40000", "gone"})
        << log({"0 begin", "0 read", "0 read", "1500 read", "1500 finished Done 0", "1500 blank"});
    {
        // Titles that change again each time the search looks before finishing.
        QStringList changing = steps({"links d1 a", "end stopped", "links d1 a"});
        QStringList reported = log({"0 begin", "0 read", "0 titles a", "0 read"});
        QString names = QStringLiteral("a");
        // With a limit of 30000 this makes 19 rounds, at 1500 to 28500, each swapping the title in
        // the check's answer so that settling starts over. The expected times follow from the
        // loop, but the "30000" below is written out and has to change together with WatchMs.
        for (int at = 1500; at < SearchSession::WatchMs; at += 1500) {
            names = names == u"a" ? QStringLiteral("b") : QStringLiteral("a");
            changing << QStringLiteral("wait 1500") << QStringLiteral("links d1 ") + names;
            reported << QStringLiteral("%1 read").arg(at) << QStringLiteral("%1 titles ").arg(at) + names;
        }
        // The next settle check would fall due at 30000, the same moment as the limit. The limit
        // wins, as no read is expected there. The count is 1 because it is taken from the last
        // list, not from all titles seen.
        changing << QStringLiteral("wait 1500");
        reported << QStringLiteral("30000 finished Done 1") << QStringLiteral("30000 blank");
        QTest::newRow("watch limit: titles that never settle finish 30 s after the load") << changing << reported;
    }

    // Walls.
    QTest::newRow("login wall: shown, then passed with titles")
        << steps({"start",       "load search", "created d1",  "ready d1",   "links d1 -", "load login",
                  "created d2",  "ready d2",    "links d2 -",  "end ok",     "links d2 -", "wait 1500",
                  "links d2 -",  "wait 60000",  "load search", "created d3", "ready d3",   "links d3 a",
                  "end stopped", "wait 1500",   "links d3 a",  "links d3 a"},
                 false)
        << log({"0 begin", "0 read", "0 begin", "0 read", "0 read", "1500 read", "1500 wall Login", "61500 read",
                "61500 titles a", "61500 passed", "61500 read", "63000 read", "63000 finished Done 1", "63000 blank"});
    QTest::newRow("login path on another host is a wall")
        << steps({"start", "load loginpath", "created d1", "end ok", "links d1 -", "wait 1500", "links d1 -"}, false)
        << log({"0 begin", "0 read", "1500 read", "1500 wall Login"});
    // Being away from the search host is not enough for a wall, nor is it treated as a redirect
    // while the host belongs to the marketplace: the page settles as an ordinary empty result.
    QTest::newRow("another host of the marketplace without titles is no wall")
        << steps({"start", "load market", "created d1", "ready d1", "links d1 -", "end ok", "links d1 -", "wait 1500",
                  "links d1 -"},
                 false)
        << log({"0 begin", "0 read", "0 read", "1500 read", "1500 finished Done 0", "1500 blank"});
    // The address stays that of the results page, so the frame alone decides. The "frame" step
    // without a name uses the "punish" address.
    QTest::newRow("verification frame on the results page is a wall")
        << steps({"frame", "links d1 -", "end ok", "links d1 -", "wait 1500", "links d1 -"})
        << log({"0 begin", "0 read", "0 read", "1500 read", "1500 wall Verification"});
    // No "passed" is expected, since that is reported along with titles. The page behind the wall
    // gets its own 1.5 s, 1500 + 1500 = 3000, and then finishes as an empty list.
    QTest::newRow("wall left for the search host without titles: finished, judged again")
        << steps({"start", "load punish", "created d1", "end ok", "links d1 -", "wait 1500", "links d1 -",
                  "load search", "created d2", "end ok", "links d2 -", "wait 1500", "links d2 -"},
                 false)
        << log({"0 begin", "0 read", "1500 read", "1500 wall Verification", "1500 read", "3000 read",
                "3000 finished Done 0", "3000 blank"});
    QTest::newRow("a verification frame from another site is no wall")
        << steps({"frame evilpunish", "links d1 -", "end ok", "links d1 -", "wait 1500", "links d1 -"})
        << log({"0 begin", "0 read", "0 read", "1500 read", "1500 finished Done 0", "1500 blank"});
    // Neither settling on a foreign page nor 60 s of waiting finishes the search once the window
    // is open. The reads at 3000 and 64500 are the settle checks of d2 and d3, and their empty
    // answers change nothing.
    QTest::newRow("steps on other hosts keep the window open")
        << steps({"start",         "load login", "created d1", "end ok",     "links d1 -", "wait 1500",  "links d1 -",
                  "load sms",      "created d2", "end ok",     "links d2 -", "wait 1500",  "links d2 -", "wait 60000",
                  "load campaign", "created d3", "end ok",     "links d3 -", "wait 1500",  "links d3 -"},
                 false)
        << log({"0 begin", "0 read", "1500 read", "1500 wall Login", "1500 read", "3000 read", "63000 read",
                "64500 read"});
    // The same foreign address would end a search that has no window open. Here it is tolerated
    // because the user is on the way through the wall, but its links are still kept out of the
    // titles.
    QTest::newRow("a step to another site in the window: its items are none of the search's")
        << steps({"start", "load login", "created d1", "end ok", "links d1 -", "wait 1500", "links d1 -", "load sms",
                  "created d2", "ready d2", "links d2 a", "end ok", "links d2 a", "wait 1500", "links d2 a"},
                 false)
        << log({"0 begin", "0 read", "1500 read", "1500 wall Login", "1500 read", "1500 read", "3000 read"});

    // The search page sent to another site: over at once, nothing of that site read or shown.
    QTest::newRow("search page sent to a login form on another site")
        << steps({"start", "load fakelogin", "created d1", "ready d1", "links d1 a", "end ok", "wait 5000"}, false)
        << log({"0 begin", "0 finished Redirected 0 login.taobao.com.evil.example", "0 blank"});
    // Starting again while the window is open does not bring back that tolerance for foreign
    // pages: the query's own load landing elsewhere ends the search at once, and the window is
    // hidden before the finish is reported.
    QTest::newRow("sent away on the way back from a wall")
        << steps({"start", "load punish", "created d1", "end ok", "links d1 -", "wait 1500", "links d1 -", "start",
                  "load campaign", "created d2", "ready d2", "links d2 a", "wait 5000"},
                 false)
        << log({"0 begin", "0 read", "1500 read", "1500 wall Verification",
                "1500 finished Redirected 0 campaign.example.org", "1500 blank"});
    // Here the snapshot names the foreign address before any load start does. That alone keeps the
    // links out of the titles, and the start told afterwards ends the search without a "begin".
    QTest::newRow("a read of a page elsewhere that overtakes its address lists nothing")
        << steps({"start", "created d1", "changed d1", "links d1 a fakelogin", "late fakelogin", "wait 5000"}, false)
        << log({"0 read", "0 finished Redirected 0 login.taobao.com.evil.example", "0 blank"});
    // Titles already reported make this Done and not Redirected, with the count of the old list;
    // the foreign page's own link is not added.
    QTest::newRow("titles listed, then the page goes elsewhere by itself: finished with its titles")
        << steps({"links d1 a", "end stopped", "load campaign", "created d2", "ready d2", "links d2 b", "wait 5000"})
        << log({"0 begin", "0 read", "0 titles a", "0 read", "0 begin", "0 finished Done 1", "0 blank"});

    QTest::newRow("closed wall window ends the search for good; the page's reload changes nothing")
        << steps({"start", "load login", "created d1", "end ok", "links d1 -", "wait 1500", "links d1 -", "abandon",
                  "load login", "created d2", "ready d2", "end ok", "wait 5000"},
                 false)
        << log({"0 begin", "0 read", "1500 read", "1500 wall Login", "1500 finished Abandoned 0", "1500 blank"});
    // The read asked at 1800 is answered after the window closed. The answer must not revive the
    // search, so no titles follow the finish.
    QTest::newRow("wall window closed while a read is in flight")
        << steps({"start", "load login", "created d1", "end ok", "links d1 -", "wait 1500", "links d1 -", "wait 300",
                  "changed d1", "abandon", "links d1 a"},
                 false)
        << log({"0 begin", "0 read", "1500 read", "1500 wall Login", "1800 read", "1800 finished Abandoned 0",
                "1800 blank"});
    // The counterpart of the row above with the order turned round: the answer has already passed
    // the wall, so the abandon that follows finds no wall to give up and the search settles as
    // usual at 3200.
    QTest::newRow("titles and the window's close in one turn: the titles came first")
        << steps({"start", "load login", "created d1", "end ok", "links d1 -", "wait 1500", "links d1 -", "changed d1",
                  "wait 200", "links d1 a", "abandon", "wait 1500", "links d1 a"},
                 false)
        << log({"0 begin", "0 read", "1500 read", "1500 wall Login", "1700 read", "1700 titles a", "1700 passed",
                "3200 read", "3200 finished Done 1", "3200 blank"});
    // In the window the page is the user's, so a stop neither ends the search nor sends a stop to
    // the browser. 90 s without any event leaves the wall standing too, as no time limit runs
    // there.
    QTest::newRow("a stop during a wall does not end the wait")
        << steps({"start", "load login", "created d1", "end ok", "links d1 -", "wait 1500", "links d1 -", "stop",
                  "load login", "stop", "wait 90000"},
                 false)
        << log({"0 begin", "0 read", "1500 read", "1500 wall Login"});
    // No new load happens here: the change signal of the same document is what shows that the
    // verification is over. Its titles bring "titles", then "passed", and settle from 46500.
    QTest::newRow("verification passed in the window long after: the titles are read, the window closes")
        << steps({"start", "load search", "created d1", "frame", "end ok", "links d1 -", "wait 1500", "links d1 -",
                  "wait 45000", "changed d1", "links d1 a|b", "wait 1500", "links d1 a|b"},
                 false)
        << log({"0 begin", "0 read", "1500 read", "1500 wall Verification", "46500 read", "46500 titles a|b",
                "46500 passed", "48000 read", "48000 finished Done 2", "48000 blank"});
    QTest::newRow("a new query while the window is open is followed in it")
        << steps({"start", "load login", "created d1", "end ok", "links d1 -", "wait 1500", "links d1 -", "start",
                  "load search", "created d2", "ready d2", "links d2 a", "end stopped", "wait 1500", "links d2 a",
                  "links d2 a"},
                 false)
        << log({"0 begin", "0 read", "1500 read", "1500 wall Login", "1500 read", "1500 titles a", "1500 passed",
                "1500 read", "3000 read", "3000 finished Done 1", "3000 blank"});

    // Each batch of titles is reported as it comes, yet the gap of 2000 ms before the third does
    // not finish the search, because d2 is not parsed until 63900. From there the usual settle
    // time applies: 63900 + 1500 = 65400.
    QTest::newRow("wall passed after 60 s, titles arriving while the page still loads: read to its end")
        << steps({"start",      "load login",     "created d1",   "end ok",         "links d1 -", "wait 1500",
                  "links d1 -", "wait 60000",     "load search",  "created d2",     "changed d2", "links d2 a",
                  "wait 400",   "changed d2",     "links d2 a|b", "wait 2000",      "changed d2", "links d2 a|b|c",
                  "ready d2",   "links d2 a|b|c", "end ok",       "links d2 a|b|c", "wait 1500",  "links d2 a|b|c"},
                 false)
        << log({"0 begin", "0 read", "1500 read", "1500 wall Login", "61500 read", "61500 titles a", "61500 passed",
                "61900 read", "61900 titles a|b", "63900 read", "63900 titles a|b|c", "63900 read", "65400 read",
                "65400 finished Done 3", "65400 blank"});
    // The wait stops at 91499, one millisecond before 61500 + 30000. A limit counted from the
    // query or from the wall would have expired long before and logged a stop or a finish.
    QTest::newRow("a page on the results host after 60 s at the wall still gets the whole limit")
        << steps({"start", "load login", "created d1", "end ok", "links d1 -", "wait 1500", "links d1 -", "wait 60000",
                  "load search", "created d2", "changed d2", "links d2 a", "wait 29999"},
                 false)
        << log({"0 begin", "0 read", "1500 read", "1500 wall Login", "61500 read", "61500 titles a", "61500 passed"});
    // "attempt" reports a start without a change of address, so the page is still the login page
    // and its empty reads are judged as such. The results address of the failed load must not
    // count as having left the wall.
    QTest::newRow("a load in the wall window that never becomes a page leaves the wall standing")
        << steps({"start", "load login", "created d1", "end ok", "links d1 -", "wait 1500", "links d1 -",
                  "attempt search", "end stopped", "links d1 -", "wait 1500", "links d1 -"},
                 false)
        << log({"0 begin", "0 read", "1500 read", "1500 wall Login", "1500 read", "3000 read"});
    {
        // A page that reloads itself each second, the last reload unanswered at the open limit.
        QStringList reloading{QStringLiteral("start")};
        QStringList reported;
        // With a limit of 30000 this makes 29 reloads, at 0 to 28000. Each waits 1000 ms, less
        // than the settle time, so no document gets to settle, and the limit must count from the
        // query: restarted by each load, it would not be reached.
        for (int at = 0; at < SearchSession::OpenLimitMs - 1000; at += 1000) {
            const QString doc = QStringLiteral("d%1").arg(at);
            reloading << QStringLiteral("load search") << QStringLiteral("created ") + doc
                      << QStringLiteral("ready ") + doc << QStringLiteral("links ") + doc + QStringLiteral(" -")
                      << QStringLiteral("end ok") << QStringLiteral("wait 1000");
            reported << QStringLiteral("%1 begin").arg(at) << QStringLiteral("%1 read").arg(at)
                     << QStringLiteral("%1 read").arg(at);
        }
        // The last load starts at 29000 and brings no document, so the limit at 30000 finds
        // nothing to read. The outcome is still Done, since earlier documents of the same search
        // had answered.
        reloading << QStringLiteral("load search") << QStringLiteral("wait 1000") << QStringLiteral("nodoc");
        reported << QStringLiteral("29000 begin") << QStringLiteral("30000 stop") << QStringLiteral("30000 read")
                 << QStringLiteral("30000 finished Done 0") << QStringLiteral("30000 blank");
        QTest::newRow("a page reloading itself past the open limit answered: finished, not unreachable")
            << reloading << reported;
    }
    // Without titles, a parsed document whose load goes on is not settled after 1.5 s; the search
    // waits for the load's end. The limit stands in for that end: it stops the load, reads once
    // more, and settling runs from the titles found.
    QTest::newRow("the open limit on a parsed document whose images never end: settled on what it holds")
        << steps({"links d1 -", "wait 30000", "links d1 a", "wait 1500", "links d1 a"})
        << log({"0 begin", "0 read", "30000 stop", "30000 read", "30000 titles a", "31500 read",
                "31500 finished Done 1", "31500 blank"});

    // Failures.
    QTest::newRow("no answer: the page could not be opened")
        << steps({"start", "load search", "end noanswer", "created e1", "ready e1", "wait 5000"}, false)
        << log({"0 begin", "0 finished Unreachable 0", "0 blank"});
    // An error status does not end the search by itself. The page is read and settled first, and
    // the status turns an empty result into Unreachable at the check, where a successful load
    // would give Done 0.
    QTest::newRow("server error without titles: could not be opened")
        << steps({"links d1 -", "end http503", "links d1 -", "wait 1500", "links d1 -"})
        << log({"0 begin", "0 read", "0 read", "1500 read", "1500 finished Unreachable 0", "1500 blank"});
    QTest::newRow("a 4xx page is a page: its titles are listed")
        << steps({"links d1 a", "end http404", "wait 1500", "links d1 a", "links d1 a"})
        << log({"0 begin", "0 read", "0 titles a", "0 read", "1500 read", "1500 finished Done 1", "1500 blank"});
    // The finish is listed before the stop although both belong to one step, because life() logs a
    // step's reports ahead of its commands.
    QTest::newRow("no answer at all 30 s after the query: could not be opened")
        << steps({"start", "load search", "wait 30000"}, false)
        << log({"0 begin", "30000 finished Unreachable 0", "30000 stop", "30000 blank"});
    QTest::newRow("a body that never ends: settled on what it holds at 30 s")
        << steps({"start", "load search", "created d1", "wait 30000", "links d1 a", "wait 1500", "links d1 a"}, false)
        << log({"0 begin", "30000 stop", "30000 read", "30000 titles a", "31500 read", "31500 finished Done 1",
                "31500 blank"});
    // The count keeps the two titles already reported, and the failed end that arrives after the
    // finish adds nothing.
    QTest::newRow("renderer gone during a search: finished with what was listed")
        << steps({"links d1 a|b", "wait 100", "gone", "end noanswer"})
        << log({"0 begin", "0 read", "0 titles a|b", "0 read", "100 finished RendererGone 2", "100 blank"});
    QTest::newRow("renderer gone while the wall window is open")
        << steps({"start", "load login", "created d1", "end ok", "links d1 -", "wait 1500", "links d1 -", "gone"},
                 false)
        << log({"0 begin", "0 read", "1500 read", "1500 wall Login", "1500 finished RendererGone 0", "1500 blank"});
    QTest::newRow("renderer gone between searches: nothing")
        << steps({"gone", "links d1 -", "end ok", "links d1 -", "wait 1500", "links d1 -", "gone"}, false) << log({});

    // Documents.
    QTest::newRow("the end of the page the query left does not end the new load")
        << steps({"start", "end stopped", "wait 2000", "load search", "created d1", "ready d1", "links d1 a"}, false)
        << log({"2000 begin", "2000 read", "2000 titles a", "2000 read"});
    QTest::newRow("a load whose start is told after its documents: they are its own, its end counts")
        << steps({"start", "created d1", "ready d1", "links d1 -", "late search", "end ok", "links d1 -", "wait 1500",
                  "links d1 -"},
                 false)
        << log({"0 read", "0 begin", "0 read", "1500 read", "1500 finished Done 0", "1500 blank"});
    // The late start must not clear what its own document already gave: the titles from before
    // "begin" stay, and the next answer is reported as a change of that list.
    QTest::newRow("a start told late: titles drawn before it are kept")
        << steps({"start", "created d1", "changed d1", "links d1 a", "late search", "end ok", "links d1 a|b",
                  "wait 1500", "links d1 a|b"},
                 false)
        << log({"0 read", "0 titles a", "0 begin", "0 read", "0 titles a|b", "1500 read", "1500 finished Done 2",
                "1500 blank"});
    QTest::newRow("a failure at the end of a load the user's stop counted as ended: could not be opened")
        << steps({"start", "load search", "stop", "end noanswer", "nodoc"}, false)
        << log({"0 begin", "0 stop", "0 read", "0 finished Unreachable 0", "0 blank"});
    // The "end" step repeats the number of the last load begun, here the first query's, though a
    // second start has been made. The search has to compare numbers, or the new load would count
    // as ended before it began.
    QTest::newRow("the same query again while the first loads: the first load's end is not the second's")
        << steps({"start", "load search", "created d1", "changed d1", "links d1 a", "start", "end stopped",
                  "load search", "created d2", "ready d2", "links d2 a|b", "end ok", "wait 1500", "links d2 a|b",
                  "links d2 a|b"},
                 false)
        << log({"0 begin", "0 read", "0 titles a", "0 begin", "0 read", "0 titles a|b", "0 read", "1500 read",
                "1500 finished Done 2", "1500 blank"});
    // A load that was stopped counts as no failure, so the error page's own signal is what turns
    // the result into Unreachable.
    QTest::newRow("the engine's error page without a failed load: could not be opened")
        << steps({"start", "load search", "end stopped", "created e1", "ready e1", "errorpage"}, false)
        << log({"0 begin", "0 read", "0 finished Unreachable 0", "0 blank"});
    QTest::newRow("a failure after titles were listed: finished with them")
        << steps({"links d1 a", "end stopped", "end noanswer", "wait 1500", "links d1 a", "links d1 a"})
        << log({"0 begin", "0 read", "0 titles a", "0 read", "1500 read", "1500 finished Done 1", "1500 blank"});
    // Answers from d1 are turned away twice: once after the new load has begun but before d2
    // exists, and once after d2 asked for its own read, where the document's name gives the old
    // answer away.
    QTest::newRow("a read answered from a document being left lists nothing")
        << steps({"links d1 -", "changed d1", "wait 200", "changed d1", "load search2", "links d1 a", "created d2",
                  "ready d2", "links d1 a", "changed d2", "wait 200", "links d2 b"})
        << log({"0 begin", "0 read", "200 read", "200 begin", "200 read", "400 read", "400 titles b", "400 read"});
    QTest::newRow("the user takes the list over: finished at once, nothing of the page after it")
        << steps({"links d1 a", "takeover", "changed d1", "wait 200", "links d1 a|b", "wait 5000"})
        << log({"0 begin", "0 read", "0 titles a", "0 read", "0 finished Done 1", "0 blank"});
    // The stop leaves no page to wait for, so the empty list settles like any other. A read that
    // finds no document at the check gives Done 0, not Unreachable, since no load failed.
    QTest::newRow("a user's stop before the page came: finished without titles")
        << steps({"start", "stop", "links d1 -", "wait 1500", "nodoc"}, false)
        << log({"0 stop", "0 read", "1500 read", "1500 finished Done 0", "1500 blank"});
}

void TestSearchSession::life()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);

    // The search works on references to both fakes, so they are declared first and outlive it when
    // the function returns.
    FakeBrowser browser;
    FakeClock clock;
    SearchSession search(browser, clock);
    QStringList reported;
    // The search reports once its state is complete, after the commands it gave on the way: within a
    // step, its reports are logged first, then its commands.
    QStringList stepCommands;
    // Reports go straight into the log with the clock's time at that moment, while commands are
    // held back in stepCommands until the step is over.
    const auto report = [&](const QString &what) { reported.append(QString::number(clock.now()) + u' ' + what); };
    const auto command = [&](const QString &what) { stepCommands.append(QString::number(clock.now()) + u' ' + what); };
    // True during start() alone: what the browser is told there is the same for each row and would
    // only lengthen the logs. Signals sent during start() are still logged.
    bool starting = false;
    browser.onCommand = [&](const QString &what) {
        // What the page is shown to is told by the wall reports themselves.
        if (!starting && what != u"shown" && what != u"hidden") {
            command(what);
        }
    };
    connect(&search, &SearchSession::loadBegan, this, [&] { report(QStringLiteral("begin")); });
    connect(&search, &SearchSession::titlesChanged, this,
            [&](const QStringList &titles) { report(QStringLiteral("titles ") + namesOf(titles)); });
    connect(&search, &SearchSession::wallDetected, this, [&](WallKind kind) {
        // The window must already be shown when the signal goes out. A failed QVERIFY leaves just
        // this lambda, not the row, but still marks the test as failed; the report is then missing
        // from the log too.
        QVERIFY(browser.pageShown);
        report(kind == WallKind::Login ? QStringLiteral("wall Login") : QStringLiteral("wall Verification"));
    });
    connect(&search, &SearchSession::wallPassed, this, [&] {
        QVERIFY(!browser.pageShown);
        report(QStringLiteral("passed"));
    });
    connect(&search, &SearchSession::finished, this, [&](SearchSession::Finish how, int count) {
        QVERIFY(!browser.pageShown);
        // Holds both ways: a redirect must name its target, and any other ending must leave it
        // empty.
        QCOMPARE(search.redirectedTo().isEmpty(), how != SearchSession::Finish::Redirected);
        report(QStringLiteral("finished %1 %2")
                   .arg(QString::fromLatin1(QMetaEnum::fromType<SearchSession::Finish>().valueToKey(int(how))))
                   .arg(count) +
               (search.redirectedTo().isEmpty() ? QString() : u' ' + search.redirectedTo().host()));
    });

    // The first load after a start is the one the search asked for; later ones are the page's own.
    QUrl lastLoad;
    quint64 lastNavigation = 0;
    bool queried = false;
    const auto beginLoad = [&](const QString &name) {
        lastLoad = addressNamed(name);
        // The query's load carries the number the fake browser gave it, and later loads carry 0.
        // In the login wall row, "load search" gets the number and the "load login" after it gets
        // 0. Clearing queried below makes the number good for one load per start.
        lastNavigation = queried ? browser.navigation : 0;
        queried = false;
        search.loadStarted(LoadStart{lastNavigation, lastLoad});
    };
    for (const QString &step : steps) {
        const QStringList words = step.split(u' ');
        const QString &verb = words.at(0);
        if (verb == u"start") {
            starting = true;
            search.start(SearchUrl);
            starting = false;
            queried = true;
        } else if (verb == u"load") {
            beginLoad(words.at(1));
            search.addressChanged(lastLoad);
        } else if (verb == u"attempt" || verb == u"late") {
            // A load that never becomes the page: a 204, a download, a navigation given up.
            beginLoad(words.at(1));
        } else if (verb == u"end") {
            int status = 0;
            const LoadEnd::Outcome outcome = outcomeNamed(words.at(1), &status);
            // Uses the number and address of the load last begun, which after a new start is still
            // the load before it.
            search.loadEnded(LoadEnd{lastNavigation, lastLoad, outcome, status});
        } else if (verb == u"created") {
            search.documentCreated(words.at(1));
        } else if (verb == u"ready") {
            search.documentReady(words.at(1));
        } else if (verb == u"changed") {
            search.linksChanged(words.at(1));
        } else if (verb == u"links") {
            // Answers the read asked last, whether or not it was answered before, which lets rows
            // send late or unasked answers. The optional fourth word is the address the document
            // gives for itself; without it the address is empty.
            search.linksRead(browser.pendingRead, LinkSnapshot{words.at(1), linksNamed(words.at(2)),
                                                               words.size() > 3 ? addressNamed(words.at(3)) : QUrl()});
        } else if (verb == u"errorpage") {
            search.errorPageShown(lastLoad);
        } else if (verb == u"nodoc") {
            search.linksRead(browser.pendingRead, std::nullopt);
        } else if (verb == u"wait") {
            clock.advance(words.at(1).toInt());
        } else if (verb == u"frame") {
            search.verificationFrameSeen(addressNamed(words.size() > 1 ? words.at(1) : QStringLiteral("punish")));
        } else if (verb == u"gone") {
            search.rendererGone();
        } else if (verb == u"stop") {
            search.stop();
        } else if (verb == u"abandon") {
            search.abandon();
        } else if (verb == u"takeover") {
            // Unlike "abandon", which gives up a wall, this ends a running search with what it has
            // listed.
            search.end();
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step: ") + step));
        }
        // Commands are added after the step's reports, so the log compares the order of steps, and
        // the order within each of the two groups, but not how a report and a command interleave
        // inside one step.
        reported += stepCommands;
        stepCommands.clear();
    }
    if (reported != expected) {
        // The failure message is cut at a fixed length; long rows need the whole of it.
        qWarning().noquote() << "reported:" << reported.join(QStringLiteral(", "));
    }
    QVERIFY2(reported == expected, qPrintable(QStringLiteral("reported: ") + reported.join(QStringLiteral(", "))));
}

void TestSearchSession::recordedByTheDriver_data()
{
    // The macro has to expand to a string literal, as QStringLiteral accepts nothing else.
    Recording::addRows(QStringLiteral(KORVELA_RECORDINGS));
}

void TestSearchSession::recordedByTheDriver()
{
    // What the real driver reported for a scenario (tst_pagedriver holds the engine to it), replayed:
    // the search ends as the recording says, reads answered at once with no titles.
    QFETCH(QString, path);
    const Recording recording = Recording::read(path);
    FakeBrowser browser;
    FakeClock clock;
    SearchSession search(browser, clock);
    // Stays empty if the search does not finish, so the comparison at the end fails for a
    // recording that names an ending.
    QString ending;
    connect(&search, &SearchSession::finished, this, [&](SearchSession::Finish how) {
        ending = QStringLiteral("finished ") +
                 QString::fromLatin1(QMetaEnum::fromType<SearchSession::Finish>().valueToKey(int(how)));
    });
    // The recording names pages on the server's host by their path, pages on another host "elsewhere/<path>".
    const auto address = [](const QString &path) {
        // mid(10) drops the ten characters of "elsewhere/", so "elsewhere/a" becomes the path "a"
        // on the second host. Two hosts are needed for the search to tell its own site from a
        // foreign one.
        return path.startsWith(u"elsewhere/") ? QUrl(QStringLiteral("http://127.0.0.2:8/") + path.mid(10))
                                              : QUrl(QStringLiteral("http://127.0.0.1:8/") + path);
    };
    QString document;
    // The number of the last read answered, so that a read gets one answer however often
    // answerReads is called. Starting at 0 means that a pending read numbered 0 counts as none.
    quint64 answered = 0;
    const auto answerReads = [&] {
        if (browser.pendingRead != answered) {
            // Noted before the answer is given, because linksRead may ask for another read at
            // once. That one then has a new number and is answered at the next call.
            answered = browser.pendingRead;
            search.linksRead(answered, LinkSnapshot{document, linksNamed(QStringLiteral("-"))});
        }
    };
    int next = 0;
    // Feeds recorded reports to the search up to and including the first whose leading word equals
    // prefix; despite its name, the whole word has to match. The position is kept in next, so each
    // call goes on where the last one stopped, and an empty prefix runs to the end.
    const auto replayUntil = [&](const QString &prefix) {
        while (next < recording.reports.size()) {
            const QStringList words = recording.reports.at(next++).split(u' ');
            const QString &what = words.at(0);
            if (what == u"start") {
                search.loadStarted(LoadStart{words.at(1).toULongLong(), address(words.at(2))});
            } else if (what == u"end") {
                int status = 0;
                const LoadEnd::Outcome outcome = outcomeNamed(words.at(2), &status);
                search.loadEnded(LoadEnd{words.at(1).toULongLong(), address(words.at(3)), outcome, status});
            } else if (what == u"address") {
                search.addressChanged(address(words.at(1)));
            } else if (what == u"created") {
                // Kept for answerReads, which has to name the current document in its answers.
                document = words.at(1);
                search.documentCreated(document);
            } else if (what == u"ready") {
                search.documentReady(words.at(1));
            }
            // After each report, so that a read it caused is answered before the next report
            // arrives.
            answerReads();
            if (!prefix.isEmpty() && what == prefix) {
                return;
            }
        }
    };
    // The commands set the pace: "open" and "stop" act on the search, and "await" lets the
    // recording run to a given report first, so a stop falls at the same place among the reports
    // as it did when recorded.
    for (const QString &command : recording.commands) {
        const QStringList words = command.split(u' ');
        if (words.at(0) == u"open") {
            search.start(address(words.at(2)).toString());
            // The replayed starts and ends carry recorded navigation numbers. If the fake browser
            // counted differently, the search would take its own load for someone else's, so a
            // mismatch fails here and not later in a confusing ending.
            QCOMPARE(browser.navigation, words.at(1).toULongLong());
        } else if (words.at(0) == u"await") {
            replayUntil(words.at(1));
        } else if (words.at(0) == u"stop") {
            search.stop();
        }
    }
    // Reports left after the last command still belong to the scenario and must arrive before any
    // time passes.
    replayUntil({});
    // The clock stood still during the replay; now the settle time and limits can run out. Steps
    // of 100 ms leave room to answer each read soon after it is asked. The bound of twice the
    // watch limit keeps a search that stays busy from looping forever, and it then fails the
    // comparison below.
    for (int waited = 0; search.Busy() && waited < 2 * SearchSession::WatchMs; waited += 100) {
        clock.advance(100);
        answerReads();
    }
    QCOMPARE(ending, recording.ending);
}

// Runs without a GUI application, since both the browser and the clock are fakes. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSearchSession)
#include "tst_searchsession.moc"
