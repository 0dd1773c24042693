// The harvest walk against recording stand-ins for the browser and the list: the rules, the
// failures, and what handlers running inside the walk may do to it.
#include "searchaddress.h"
#include "searchdriver.h"
#include "titlerules.h"

#include <QTest>

#include <functional>
#include <stdexcept>

namespace {
using Links = QList<LinkRecord>;

LinkRecord item(const QString &text, int id = 1)
{
    return {QStringLiteral("https://item.taobao.com/item.htm?id=%1").arg(id), text};
}

class FakeBrowser final : public BrowserControl
{
public:
    void Navigate(const QString &address) override { navigations.append(address); }
    bool Busy() const override
    {
        if (busyFails) {
            throw std::runtime_error("busy unreadable");
        }
        return busy;
    }
    int linksLength() const override
    {
        if (!hasDocument) {
            throw std::runtime_error("no document");
        }
        return int(links.size());
    }
    QString linkHref(int index) const override { return at(index).href; }
    QString linkInnerText(int index) const override { return at(index).innerText; }

    const LinkRecord &at(int index) const
    {
        if (!hasDocument || index < 0 || index >= links.size()) {
            throw std::runtime_error("no such link");
        }
        return links.at(index);
    }

    Links links;
    bool hasDocument = true;
    bool busy = false;
    bool busyFails = false;
    QStringList navigations;
};

class FakeList final : public TitleList
{
public:
    void clear() override { lines.clear(); }
    int lineCount() const override { return int(lines.size()); }
    int findLine(const QString &text) const override
    {
        for (int i = 0; i < lines.size(); ++i) {
            if (lines.at(i).compare(text, Qt::CaseInsensitive) == 0) {
                return i;
            }
        }
        return -1;
    }
    void appendLine(const QString &text) override
    {
        lines.append(text);
        if (onChange) {
            onChange();
        }
    }
    void scrollToTop() override { ++scrolls; }

    QStringList lines;
    int scrolls = 0;
    std::function<void()> onChange;
};

class FakeStatus final : public StatusPanels
{
public:
    void setPanelText(Panel panel, const QString &text) override { texts[panel] = text; }
    QString texts[2];
};
} // namespace

class TestHarvest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void rules_data();
    void rules();
    void busyLeavesActivityAndScroll();
    void missingDocument();
    void failedWalkKeepsTitlesAndTotal();
    void linksVanishMidWalk();
    void nestedHarvestMidWalk();
    void userTypesUpcomingTitleMidWalk();
    void busyReadFailurePropagates();
    void queryClearsAndNavigatesBlankFirst();

private:
    void harvest(const std::function<void(int)> &duringLink = {});

    FakeBrowser m_browser;
    FakeList m_list;
    FakeStatus m_status;
};

void TestHarvest::init()
{
    m_browser = FakeBrowser();
    m_list = FakeList();
    m_status = FakeStatus();
}

void TestHarvest::harvest(const std::function<void(int)> &duringLink)
{
    int index = 0;
    harvestTitles(m_browser, m_list, m_status, [&] {
        if (duringLink) {
            duringLink(index);
        }
        ++index;
    });
}

void TestHarvest::rules_data()
{
    QTest::addColumn<Links>("links");
    QTest::addColumn<QStringList>("titles");

    const QString sixteen = QStringLiteral("Goji berries 500");
    const QString fifteen = QStringLiteral("Goji berries 50");
    QTest::newRow("no links") << Links{} << QStringList{};
    QTest::newRow("15 skipped, 16 listed") << Links{item(fifteen), item(sixteen)} << QStringList{sixteen};
    QTest::newRow("capital marker skipped")
        << Links{{QStringLiteral("https://item.taobao.com/ITEM.HTM?id=1"), sixteen}} << QStringList{};
    QTest::newRow("non-item link skipped")
        << Links{{QStringLiteral("https://s.taobao.com/list?q=1"), sixteen}} << QStringList{};
    QTest::newRow("exact duplicate once") << Links{item(sixteen, 1), item(sixteen, 2)} << QStringList{sixteen};
    QTest::newRow("case duplicate, first kept") << Links{item(QStringLiteral("GOJI Berries 500")), item(sixteen)}
                                                << QStringList{QStringLiteral("GOJI Berries 500")};
    QTest::newRow("prefix is a new title") << Links{item(sixteen + QStringLiteral("g")), item(sixteen)}
                                           << QStringList{sixteen + QStringLiteral("g"), sixteen};
    // Cards of two shops selling one product: the title line alone, listed once.
    QTest::newRow("cards, one title in two shops")
        << Links{item(QStringLiteral("Goji berries 500 g, dried\n¥39.90\n3000+人付款\nShop A"), 1),
                 item(QStringLiteral("天猫\r\nGoji berries 500 g, dried\r\n¥35.00\r\nShop B"), 2)}
        << QStringList{QStringLiteral("Goji berries 500 g, dried")};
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
    m_browser.links = links;
    m_list.lines = QStringList{QStringLiteral("left over from an earlier search")};

    harvest();

    QCOMPARE(m_list.lines, titles);
    QCOMPARE(m_status.texts[StatusPanels::TotalPanel], totalText(int(titles.size())));
    QCOMPARE(m_status.texts[StatusPanels::ActivityPanel], finishedText());
    QCOMPARE(m_list.scrolls, 1);
}

void TestHarvest::busyLeavesActivityAndScroll()
{
    m_browser.links = {item(QStringLiteral("Goji berries 500 g"))};
    m_browser.busy = true;
    m_status.texts[StatusPanels::ActivityPanel] = processingText();

    harvest();

    QCOMPARE(m_list.lines.size(), 1);
    QCOMPARE(m_status.texts[StatusPanels::TotalPanel], QStringLiteral("共[1条]"));
    QCOMPARE(m_status.texts[StatusPanels::ActivityPanel], processingText());
    QCOMPARE(m_list.scrolls, 0);
}

void TestHarvest::missingDocument()
{
    m_browser.hasDocument = false;
    m_list.lines = QStringList{QStringLiteral("left over from an earlier search")};
    m_status.texts[StatusPanels::TotalPanel] = QStringLiteral("共[1条]");

    harvest();

    QVERIFY(m_list.lines.isEmpty());
    QCOMPARE(m_status.texts[StatusPanels::TotalPanel], QStringLiteral("共[0条]"));
    QCOMPARE(m_status.texts[StatusPanels::ActivityPanel], finishedText());
}

void TestHarvest::failedWalkKeepsTitlesAndTotal()
{
    m_browser.links = {item(QStringLiteral("Goji berries 500 g"), 1), item(QStringLiteral("Goji berries 250 g"), 2)};
    m_status.texts[StatusPanels::TotalPanel] = QStringLiteral("共[40条]");
    harvest([&](int index) {
        if (index == 0) {
            m_browser.hasDocument = false;
        }
    });
    QCOMPARE(m_list.lines, QStringList{QStringLiteral("Goji berries 500 g")});
    QCOMPARE(m_status.texts[StatusPanels::TotalPanel], QStringLiteral("共[1条]"));
}

void TestHarvest::linksVanishMidWalk()
{
    for (int i = 0; i < 6; ++i) {
        m_browser.links.append(item(QStringLiteral("Goji berries lot %1 of six").arg(i), i));
    }
    harvest([&](int index) {
        if (index == 2) {
            m_browser.links.resize(2);
        }
    });
    QCOMPARE(m_list.lines.size(), 3);
    QCOMPARE(m_status.texts[StatusPanels::TotalPanel], QStringLiteral("共[3条]"));
}

void TestHarvest::nestedHarvestMidWalk()
{
    QStringList expected;
    for (int i = 0; i < 5; ++i) {
        m_browser.links.append(item(QStringLiteral("Goji berries lot %1 of five").arg(i), i));
        expected.append(m_browser.links.last().innerText);
    }
    bool nested = false;
    harvest([&](int index) {
        if (index == 2 && !nested) {
            nested = true;
            harvestTitles(m_browser, m_list, m_status, [] {});
        }
    });
    QVERIFY(nested);
    QCOMPARE(m_list.lines, expected);
    QCOMPARE(m_status.texts[StatusPanels::TotalPanel], QStringLiteral("共[5条]"));
}

void TestHarvest::userTypesUpcomingTitleMidWalk()
{
    m_browser.links = {item(QStringLiteral("Goji berries 500 g"), 1), item(QStringLiteral("Goji berries 250 g"), 2)};
    harvest([&](int index) {
        if (index == 0) {
            m_list.lines.append(QStringLiteral("GOJI BERRIES 250 G"));
        }
    });
    QCOMPARE(m_list.lines, (QStringList{QStringLiteral("Goji berries 500 g"), QStringLiteral("GOJI BERRIES 250 G")}));
}

void TestHarvest::busyReadFailurePropagates()
{
    m_browser.links = {item(QStringLiteral("Goji berries 500 g"))};
    m_browser.busyFails = true;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, harvest());
    QCOMPARE(m_status.texts[StatusPanels::TotalPanel], QStringLiteral("共[1条]"));
    QVERIFY(m_status.texts[StatusPanels::ActivityPanel].isEmpty());
    QCOMPARE(m_list.scrolls, 0);
}

void TestHarvest::queryClearsAndNavigatesBlankFirst()
{
    m_list.lines = QStringList{QStringLiteral("left over from an earlier search")};
    int notices = 0;
    m_list.onChange = [&] { ++notices; };

    runQuery(m_browser, m_list, QStringLiteral("127.0.0.1:8"), QStringLiteral("a&b"));

    QVERIFY(m_list.lines.isEmpty());
    QCOMPARE(notices, 0);
    QCOMPARE(m_browser.navigations,
             (QStringList{QStringLiteral("about:blank"),
                          buildSearchAddress(QStringLiteral("127.0.0.1:8"), QStringLiteral("a&b"))}));
}

QTEST_GUILESS_MAIN(TestHarvest)
#include "tst_harvest.moc"
