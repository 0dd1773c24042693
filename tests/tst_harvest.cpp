// The harvest rules and how a harvest is shown, against recording stand-ins for the list, the
// status bar and the browser.
#include "fakes.h"
#include "searchaddress.h"
#include "searchdriver.h"
#include "searchsession.h"
#include "titlerules.h"

#include <QTest>

namespace {
using Links = QVector<LinkRecord>;

// The id matters only where two links must differ in address but not in text. Other cases leave it
// at 1.
LinkRecord item(const QString &text, int id = 1)
{
    return {QStringLiteral("https://item.taobao.com/item.htm?id=%1").arg(id), text};
}
} // namespace

// No engine and no window: titlesOfLinks, listTitles, runQuery and finishText are called directly,
// and the fakes record what reaches the list, the status bar and the browser.
class TestHarvest : public QObject
{
    Q_OBJECT

private slots:
    void rules_data();
    void rules();
    void queryClearsAndOpens();
    void finishTexts_data();
    void finishTexts();
    void pagedFinishTexts_data();
    void pagedFinishTexts();
};

void TestHarvest::rules_data()
{
    QTest::addColumn<Links>("links");
    QTest::addColumn<QStringList>("titles");

    // The shortest title that counts and one a character too short: 4 + 1 + 7 + 1 + 3 = 16
    // characters, against 15 with "50" at the end.
    const QString sixteen = QStringLiteral("Goji berries 500");
    const QString fifteen = QStringLiteral("Goji berries 50");
    QTest::newRow("no links") << Links{} << QStringList{};
    QTest::newRow("15 skipped, 16 listed") << Links{item(fifteen), item(sixteen)} << QStringList{sixteen};
    // The text is long enough, so only the address can rule the link out: the marker is matched
    // with its case.
    QTest::newRow("capital marker skipped")
        << Links{{QStringLiteral("https://item.taobao.com/ITEM.HTM?id=1"), sixteen}} << QStringList{};
    QTest::newRow("non-item link skipped")
        << Links{{QStringLiteral("https://s.taobao.com/list?q=1"), sixteen}} << QStringList{};
    // Two different items with the same text. Titles are compared, not addresses, so one line is
    // listed.
    QTest::newRow("exact duplicate once") << Links{item(sixteen, 1), item(sixteen, 2)} << QStringList{sixteen};
    // Case is ignored in the comparison, but the spelling that came first is the one listed.
    QTest::newRow("case duplicate, first kept") << Links{item(QStringLiteral("GOJI Berries 500")), item(sixteen)}
                                                << QStringList{QStringLiteral("GOJI Berries 500")};
    // Only whole titles are compared: the second is the first without its last letter, and both
    // are listed.
    QTest::newRow("prefix is a new title") << Links{item(sixteen + QStringLiteral("g")), item(sixteen)}
                                           << QStringList{sixteen + QStringLiteral("g"), sixteen};
    // Cards of two shops selling one product: the title line alone, listed once.
    QTest::newRow("cards, one title in two shops")
        << Links{item(QStringLiteral("Goji berries 500 g, dried\n¥39.90\n3000+人付款\nShop A"), 1),
                 item(QStringLiteral("天猫\r\nGoji berries 500 g, dried\r\n¥35.00\r\nShop B"), 2)}
        << QStringList{QStringLiteral("Goji berries 500 g, dried")};
    // The lines have 12, 5 and 6 characters, so none reaches 16, though the whole text is longer.
    // Length is judged line by line.
    QTest::newRow("card without a long line")
        << Links{item(QStringLiteral("Goji berries\n500 g\n¥39.90"))} << QStringList{};
    QTest::newRow("text not trimmed") << Links{item(QStringLiteral("  Goji berries 500  "))}
                                      << QStringList{QStringLiteral("  Goji berries 500  ")};
    QTest::newRow("document order") << Links{item(QStringLiteral("zzzz zzzz zzzz zz")),
                                             item(QStringLiteral("aaaa aaaa aaaa aa"))}
                                    << QStringList{QStringLiteral("zzzz zzzz zzzz zz"),
                                                   QStringLiteral("aaaa aaaa aaaa aa")};
}

void TestHarvest::rules()
{
    QFETCH(Links, links);
    QFETCH(QStringList, titles);
    QCOMPARE(titlesOfLinks(links), titles);

    // Shown: the list holds the titles alone and the total counts them.
    FakeList list;
    FakeStatus status;
    // An old line, to show that listTitles replaces what the list holds instead of adding to it.
    list.lines = QStringList{QStringLiteral("left over from an earlier search")};
    int notices = 0;
    list.onChange = [&] { ++notices; };
    listTitles(list, status, titlesOfLinks(links));
    QCOMPARE(list.lines, titles);
    // One notice for each title added and none for clearing the old line, so a harvest without
    // titles gives no notice at all.
    QCOMPARE(notices, titles.size());
    QCOMPARE(status.texts[StatusPanels::TotalPanel], totalText(int(titles.size())));
    // Listing titles is not the end of a search, so the activity text is left to others.
    QVERIFY(status.texts[StatusPanels::ActivityPanel].isEmpty());
}

void TestHarvest::queryClearsAndOpens()
{
    FakeBrowser browser;
    FakeClock clock;
    SearchSession search(browser, clock);
    FakeClock pagingClock(clock);
    SearchPaging paging(search, pagingClock);
    FakeList list;
    list.lines = QStringList{QStringLiteral("left over from an earlier search")};
    int notices = 0;
    list.onChange = [&] { ++notices; };
    FakeStatus status;
    status.texts[StatusPanels::TotalPanel] = totalText(1);

    // The ampersand would split the query if it went into the address as it is. The expected
    // address comes from buildSearchAddress too, so this test shows that the words get there, not
    // how they are escaped.
    runQuery(paging, list, status, QStringLiteral("127.0.0.1:8"), QStringLiteral("a&b"));

    QVERIFY(list.lines.isEmpty());
    // The list is emptied silently, as in listTitles.
    QCOMPARE(notices, 0);
    // The total is blank, not a count of zero: nothing has been counted yet for the new search.
    QCOMPARE(status.texts[StatusPanels::TotalPanel], QString());
    QCOMPARE(browser.navigations,
             QStringList{buildSearchAddress(QStringLiteral("127.0.0.1:8"), QStringLiteral("a&b"))});
    // The session is already busy when runQuery returns, before any page has answered.
    QVERIFY(search.Busy());
}

void TestHarvest::finishTexts_data()
{
    QTest::addColumn<SearchSession::Finish>("how");
    QTest::addColumn<QUrl>("redirectedTo");
    QTest::addColumn<QString>("text");
    QTest::newRow("settled") << SearchSession::Finish::Done << QUrl() << QStringLiteral("查询完毕...");
    QTest::newRow("page not opened") << SearchSession::Finish::Unreachable << QUrl()
                                     << QStringLiteral("查询未完成：无法打开搜索页");
    QTest::newRow("wall window closed") << SearchSession::Finish::Abandoned << QUrl()
                                        << QStringLiteral("查询未完成：需要登录或验证");
    QTest::newRow("page process ended") << SearchSession::Finish::RendererGone << QUrl()
                                        << QStringLiteral("查询未完成：页面意外终止");
    // The host as an address bar would show it: its port, and a look-alike name in its ASCII form.
    QTest::newRow("sent to another site")
        << SearchSession::Finish::Redirected
        << QUrl(QStringLiteral("http://login.taobao.com.evil.example:8080/member/login.jhtml?redirectURL=x"))
        << QStringLiteral("查询未完成：搜索页被转到了其他网站（login.taobao.com.evil.example:8080）");
    // The second letter is the Cyrillic U+0430, which looks like a Latin a. Shown as it is, the
    // name would pass for the real one. The path is left out of the message.
    QTest::newRow("sent to a look-alike name")
        << SearchSession::Finish::Redirected << QUrl(QStringLiteral(u"https://t\u0430obao.com/login"))
        << QStringLiteral("查询未完成：搜索页被转到了其他网站（xn--tobao-4ve.com）");
}

void TestHarvest::finishTexts()
{
    QFETCH(SearchSession::Finish, how);
    QFETCH(QUrl, redirectedTo);
    QFETCH(QString, text);
    QCOMPARE(finishText(how, redirectedTo), text);
    // A search of several pages says how many it read when it settled, and only then; one that
    // failed on its first page says why as a search of one page does, the redirection's host included.
    const bool done = how == SearchSession::Finish::Done;
    // A settled search is given page 2 of 3 and must say 2: the count comes from the page reached,
    // not from the number asked for. The failures are put on page 1, where nothing has been listed
    // yet.
    const QString paged = finishText(how, done ? SearchPaging::Ending::AllPages : SearchPaging::Ending::Failed,
                                     done ? 2 : 1, 3, redirectedTo);
    QCOMPARE(paged, done ? text + QStringLiteral("（共2页）") : text);
}

void TestHarvest::pagedFinishTexts_data()
{
    QTest::addColumn<SearchSession::Finish>("how");
    QTest::addColumn<SearchPaging::Ending>("ending");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("text");
    using Finish = SearchSession::Finish;
    using Ending = SearchPaging::Ending;
    // For a search of one page the count would say nothing, so it is left out.
    QTest::newRow("one page, settled") << Finish::Done << Ending::AllPages << 1 << 1 << QStringLiteral("查询完毕...");
    QTest::newRow("one page without titles")
        << Finish::Done << Ending::NoMorePages << 1 << 1 << QStringLiteral("查询完毕...");
    QTest::newRow("all three pages read")
        << Finish::Done << Ending::AllPages << 3 << 3 << QStringLiteral("查询完毕...（共3页）");
    // The page given is the one that added nothing, so the pages read are one fewer: 4 gives "共3页"
    // and names page 4.
    QTest::newRow("page 4 added nothing")
        << Finish::Done << Ending::NoMorePages << 4 << 5 << QStringLiteral("查询完毕...（共3页，第4页没有新宝贝）");
    // By the same sum 0 pages were read, and the text falls back to the plain one.
    QTest::newRow("page 1 of several had nothing")
        << Finish::Done << Ending::NoMorePages << 1 << 5 << QStringLiteral("查询完毕...");
    // Here page 2 counts as read, unlike a page that had nothing new.
    QTest::newRow("the user's edit on page 2")
        << Finish::Done << Ending::TakenOver << 2 << 3 << QStringLiteral("查询完毕...（共2页）");
    QTest::newRow("stopped on page 2") << Finish::Done << Ending::Stopped << 2 << 3
                                       << QStringLiteral("查询完毕...（在第2页停止）");
    // A stop names its page even when only one was asked for.
    QTest::newRow("stopped, one page") << Finish::Done << Ending::Stopped << 1 << 1
                                       << QStringLiteral("查询完毕...（在第1页停止）");
    // Page 1 is already listed, so the search counts as finished, with a note on page 2. The same
    // event on page 1 leaves nothing to show and is reported as a failure.
    QTest::newRow("page 2's wall window closed")
        << Finish::Abandoned << Ending::Failed << 2 << 3 << QStringLiteral("查询完毕...（第2页的验证窗口已关闭）");
    QTest::newRow("page 1's wall window closed: nothing listed")
        << Finish::Abandoned << Ending::Failed << 1 << 3 << QStringLiteral("查询未完成：需要登录或验证");
    // An unreachable page reads as a failure on page 2 as well, and the text does not name the
    // page.
    QTest::newRow("page 2 not opened") << Finish::Unreachable << Ending::Failed << 2 << 3
                                       << QStringLiteral("查询未完成：无法打开搜索页");
}

void TestHarvest::pagedFinishTexts()
{
    QFETCH(SearchSession::Finish, how);
    QFETCH(SearchPaging::Ending, ending);
    QFETCH(int, page);
    QFETCH(int, pages);
    QFETCH(QString, text);
    QCOMPARE(finishText(how, ending, page, pages), text);
}

// Runs on a QCoreApplication, so no display is needed, and no widget may be created in these
// tests.
QTEST_GUILESS_MAIN(TestHarvest)
#include "tst_harvest.moc"
