// The root-word rules on titles split by a stand-in ("/" between pieces): which pieces are words,
// when neighbours join, how roots are counted and ordered, forbidden words, and the title check.
#include "roottable.h"
#include "titlecheck.h"

#include <QTest>

namespace {
const QStringList Stop{QStringLiteral("的"), QStringLiteral("和")};
const QStringList Forbidden{QStringLiteral("最"), QStringLiteral("第一"), QStringLiteral("100%")};

QStringList slashSplit(const QString &text)
{
    return text.split(u'/');
}

// Titles written with "/" between their pieces; the table sees them without.
RootTable tableOf(const QStringList &slashed, const JoinRule &rule = {})
{
    QHash<QString, QString> piecesOf;
    QStringList titles;
    for (const QString &title : slashed) {
        QString plain = title;
        plain.remove(u'/');
        titles.append(plain);
        piecesOf.insert(plain, title);
    }
    return buildRootTable(
        titles, [&](const QString &text) { return slashSplit(piecesOf.value(text)); }, Stop, Forbidden, rule);
}

QStringList wordsOf(const RootTable &table)
{
    QStringList words;
    for (const Root &root : table.roots) {
        words.append(QStringLiteral("%1 %2 %3%4")
                         .arg(root.word)
                         .arg(root.titles)
                         .arg(root.first)
                         .arg(root.forbidden ? QStringLiteral(" !") : QString()));
    }
    return words;
}
} // namespace

class TestRootTable : public QObject
{
    Q_OBJECT

private slots:
    void wordPieces_data();
    void wordPieces();
    void joining_data();
    void joining();
    void countingAndOrder();
    void forbiddenWords();
    void cancelledBuild_data();
    void cancelledBuild();
    void marketplaceLength_data();
    void marketplaceLength();
    void titleCheck();
};

void TestRootTable::wordPieces_data()
{
    QTest::addColumn<QString>("piece");
    QTest::addColumn<bool>("word");
    QTest::newRow("Chinese word") << QStringLiteral("连衣裙") << true;
    QTest::newRow("single character") << QStringLiteral("女") << true;
    QTest::newRow("year") << QStringLiteral("2024") << true;
    QTest::newRow("number with unit") << QStringLiteral("500ml") << true;
    QTest::newRow("percentage") << QStringLiteral("100%") << true;
    QTest::newRow("three digits") << QStringLiteral("316") << true;
    QTest::newRow("lone digit") << QStringLiteral("5") << false;
    QTest::newRow("bracket") << QStringLiteral("【") << false;
    QTest::newRow("brackets and marks") << QStringLiteral("】[]()…") << false;
    QTest::newRow("full-width space") << QStringLiteral("\u3000") << false;
    QTest::newRow("spaces") << QStringLiteral("  ") << false;
    QTest::newRow("plus sign") << QStringLiteral("+") << false;
    QTest::newRow("stop word") << QStringLiteral("的") << false;
    QTest::newRow("Latin word") << QStringLiteral("iPhone") << true;
}

void TestRootTable::wordPieces()
{
    QFETCH(QString, piece);
    QFETCH(bool, word);
    QCOMPARE(isWordPiece(piece, Stop), word);
}

void TestRootTable::joining_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("firstTitleWords");

    const QStringList three{QStringLiteral("收/腰/连衣裙"), QStringLiteral("显瘦/收/腰"), QStringLiteral("收/腰/长裙")};
    QTest::newRow("single characters together in 3 titles join")
        << three << QStringList{QStringLiteral("收腰"), QStringLiteral("连衣裙")};
    QTest::newRow("together in only 2 titles stay apart")
        << three.mid(0, 2) << QStringList{QStringLiteral("收"), QStringLiteral("腰"), QStringLiteral("连衣裙")};
    QTest::newRow("a single character often apart stays apart")
        << (three + QStringList{QStringLiteral("腰/带"), QStringLiteral("高/腰/裤"), QStringLiteral("腰/围"),
                                QStringLiteral("收/纳")})
        << QStringList{QStringLiteral("收"), QStringLiteral("腰"), QStringLiteral("连衣裙")};
    QTest::newRow("one side single is enough: 电 + 动车")
        << QStringList{QStringLiteral("电/动车/头盔"), QStringLiteral("小牛/电/动车"), QStringLiteral("电/动车/电池")}
        << QStringList{QStringLiteral("电动车"), QStringLiteral("头盔")};
    QTest::newRow("joined again: 吨 + 吨, then 吨吨 + 桶")
        << QStringList{QStringLiteral("吨/吨/桶/大容量"), QStringLiteral("吨/吨/桶/水杯"),
                       QStringLiteral("运动/吨/吨/桶")}
        << QStringList{QStringLiteral("吨吨桶"), QStringLiteral("大容量")};
    QTest::newRow("two words of two characters never join")
        << QStringList{QStringLiteral("蓝牙/耳机"), QStringLiteral("蓝牙/耳机"), QStringLiteral("蓝牙/耳机")}
        << QStringList{QStringLiteral("蓝牙"), QStringLiteral("耳机")};
    QTest::newRow("a separator between neighbours keeps them apart")
        << QStringList{QStringLiteral("收/【/腰"), QStringLiteral("收/ /腰"), QStringLiteral("收/的/腰")}
        << QStringList{QStringLiteral("收"), QStringLiteral("腰")};
}

void TestRootTable::joining()
{
    QFETCH(QStringList, titles);
    QFETCH(QStringList, firstTitleWords);
    QVector<QStringList> pieces;
    for (const QString &title : titles) {
        pieces.append(slashSplit(title));
    }
    QCOMPARE(titleWords(pieces, Stop).value(0), firstTitleWords);
}

void TestRootTable::countingAndOrder()
{
    const RootTable table = tableOf({
        QStringLiteral("雪纺/连衣裙/雪纺/iPhone"), // a word twice in a title counts once
        QStringLiteral("连衣裙/IPHONE/长裙"), QStringLiteral("长裙/连衣裙"),
        QStringLiteral("【/】"), // a title without words still counts as a title
    });
    QCOMPARE(table.titleCount, 4);
    // By titles; ties by the first title that holds them; Latin shown as first seen.
    QCOMPARE(wordsOf(table), (QStringList{QStringLiteral("连衣裙 3 1"), QStringLiteral("iPhone 2 1"),
                                          QStringLiteral("长裙 2 2"), QStringLiteral("雪纺 1 1")}));
}

void TestRootTable::forbiddenWords()
{
    // 最 inside 最低价 and 第一 as a word are marked; "100%" split apart is still found in the title's text.
    const RootTable table = tableOf({QStringLiteral("最低价/枸杞子"), QStringLiteral("第一/枸杞子"),
                                     QStringLiteral("100/%/正品/枸杞子"), QStringLiteral("枸杞子/特级")});
    QCOMPARE(wordsOf(table),
             (QStringList{QStringLiteral("枸杞子 4 1"), QStringLiteral("最低价 1 1 !"), QStringLiteral("第一 1 2 !"),
                          QStringLiteral("100 1 3"), QStringLiteral("正品 1 3"), QStringLiteral("特级 1 4")}));
    QCOMPARE(table.forbiddenTitles, 3);
}

void TestRootTable::cancelledBuild_data()
{
    // The build asks between titles while splitting, joining and counting; 0: never yes, -1: yes at
    // the last ask a whole build makes.
    QTest::addColumn<int>("yesAtAsk");
    QTest::newRow("never") << 0;
    QTest::newRow("before the first title") << 1;
    QTest::newRow("amid the splitting") << 3;
    QTest::newRow("at the last ask") << -1;
}

void TestRootTable::cancelledBuild()
{
    QFETCH(int, yesAtAsk);
    // 收 and 腰 join, so the joining takes passes too.
    const QStringList titles{QStringLiteral("收/腰/连衣裙"), QStringLiteral("显瘦/收/腰"), QStringLiteral("收/腰/长裙"),
                             QStringLiteral("最/低价/雪纺"), QStringLiteral("雪纺/长裙")};
    int asks = 0;
    int yesAt = 0;
    const auto build = [&] {
        asks = 0;
        return buildRootTable(titles, slashSplit, Stop, Forbidden, {}, [&] { return ++asks == yesAt; });
    };
    QVERIFY(build());
    const int wholeAsks = asks;
    QVERIFY2(wholeAsks > titles.size() * 2, "asked between the titles of each step");

    yesAt = yesAtAsk < 0 ? wholeAsks : yesAtAsk;
    const std::optional<RootTable> table = build();
    if (yesAt == 0) {
        QVERIFY(table);
        QCOMPARE(wordsOf(*table), wordsOf(buildRootTable(titles, slashSplit, Stop, Forbidden)));
        QCOMPARE(table->titleCount, int(titles.size()));
    } else {
        // Stopped at the first yes, with no part of a table.
        QVERIFY(!table);
        QCOMPARE(asks, yesAt);
    }
}

void TestRootTable::marketplaceLength_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("length");
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("ASCII") << QStringLiteral("iPhone 15 Pro") << 13;
    QTest::newRow("Chinese") << QStringLiteral("连衣裙") << 6;
    QTest::newRow("brackets and full-width signs") << QStringLiteral("【包邮】！") << 10;
    QTest::newRow("mixed") << QStringLiteral("2024新款女装") << 12;
    QTest::newRow("a character outside the BMP counts once") << QStringLiteral("𠮷a") << 3;
    QTest::newRow("30 Chinese characters are the limit")
        << QStringLiteral("一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十") << 60;
}

void TestRootTable::marketplaceLength()
{
    QFETCH(QString, title);
    QFETCH(int, length);
    QCOMPARE(::marketplaceLength(title), length);
}

void TestRootTable::titleCheck()
{
    RootTable table;
    table.titleCount = 10;
    const QStringList strongest{QStringLiteral("连衣裙"), QStringLiteral("最"),   QStringLiteral("雪纺"),
                                QStringLiteral("收腰"),   QStringLiteral("显瘦"), QStringLiteral("Ins")};
    for (const QString &word : strongest) {
        table.roots.append(Root{word, 5, 1, word == QStringLiteral("最")});
    }
    // The strongest roots that are not forbidden: held or lacking, Latin letters without case.
    const TitleCheck check = checkTitle(QStringLiteral("最美雪纺连衣裙INS风"), table, Forbidden, 4);
    QCOMPARE(check.length, 19);
    QCOMPARE(check.forbidden, QStringList{QStringLiteral("最")});
    QCOMPARE(check.present, (QStringList{QStringLiteral("连衣裙"), QStringLiteral("雪纺")}));
    QCOMPARE(check.missing, (QStringList{QStringLiteral("收腰"), QStringLiteral("显瘦")}));
    QCOMPARE(titleCheckText(check), QStringLiteral("19/60  违禁: 最  含: 连衣裙 雪纺  缺: 收腰 显瘦"));

    const TitleCheck tooLong = checkTitle(QString(31, QChar(0x88D9)), table, Forbidden);
    QVERIFY(titleCheckText(tooLong).startsWith(QStringLiteral("62/60 超长")));
}

QTEST_GUILESS_MAIN(TestRootTable)
#include "tst_roottable.moc"
