// The root-word rules on titles split by a stand-in ("/" between pieces): which pieces are words,
// when neighbours join, how roots are counted and ordered, forbidden words, and the title check.
#include "roottable.h"
#include "titlecheck.h"
#include "wordlists.h"

#include <QTest>

namespace {
// Small lists that the cases below lean on, so changing one entry can turn the outcome of several
// rows. 伞 stands both among the single roots and among the heads: it joins the word before it, and
// still has a row where some title writes it alone. 椅 and 刀 are heads only and get no row by
// themselves.
WordRules testRules()
{
    WordRules rules;
    // A stop word is no word and also parts its neighbours: 收/的/腰 gives 收 and 腰, not 收腰.
    rules.stopWords = QStringList{QStringLiteral("的"), QStringLiteral("和")};
    // Quiet words get no row of their own but still take part in joins: 带/盖 in 3 titles gives the
    // row 带盖 and none for 带.
    rules.quietWords = QStringList{QStringLiteral("可"), QStringLiteral("带"), QStringLiteral("可用")};
    rules.singleRoots =
        QStringList{QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("茶"), QStringLiteral("伞")};
    // These words are put together from split pieces, as V/领 gives V领. A listed word also stays
    // out of joins between two words: 蓝牙/耳机 remain two words even when they are neighbours in 3 of
    // 3 titles.
    rules.productWords =
        QStringList{QStringLiteral("V领"), QStringLiteral("polo衫"), QStringLiteral("3C认证"), QStringLiteral("耳机")};
    rules.forbidden = QStringList{QStringLiteral("最"), QStringLiteral("第一"), QStringLiteral("100%"),
                                  QStringLiteral("全球首发"), QStringLiteral("销量冠军")};
    // Claims are marked like the forbidden words: 祛/斑 in one title gives a marked row 祛斑.
    rules.claims = QStringList{QStringLiteral("祛斑")};
    // A head makes one word with the word before it, and a single title is enough: 切片/刀 gives 切片刀
    // 1.
    rules.heads = QStringList{QStringLiteral("刀"), QStringLiteral("椅"), QStringLiteral("色"), QStringLiteral("伞"),
                              QStringLiteral("装")};
    // A lead makes one word with the word after it: 不/脱色 gives 不脱色.
    rules.leads = QStringList{QStringLiteral("不"), QStringLiteral("小"), QStringLiteral("超")};
    return rules;
}
// Built before main runs and constant from then on, so no case can change the rules for another.
const WordRules Rules = testRules();

// Empty pieces are kept, and a text without "/" comes back as one piece.
QStringList slashSplit(const QString &text)
{
    return text.split(u'/');
}

// Gives the text the table sees; splitterOf uses the same text as its key, so both must strip the
// title in the same way.
QString plainText(const QString &slashed)
{
    QString plain = slashed;
    plain.remove(u'/');
    return plain;
}

// A splitter that knows the pieces of titles written with "/" between them.
Splitter splitterOf(const QStringList &slashed)
{
    QHash<QString, QString> piecesOf;
    for (const QString &title : slashed) {
        // Two titles that differ only in where the "/" stands share one key, and the later one
        // wins. A case therefore cannot have the same text split in two ways.
        piecesOf.insert(plainText(title), title);
    }
    // The map is captured by value because the splitter outlives this function: a table keeps its
    // splitter for later title checks. A text that is not in the map falls back to itself and,
    // having no "/", comes out as one piece.
    return [piecesOf](const QString &text) { return slashSplit(piecesOf.value(text, text)); };
}

// Titles written with "/" between their pieces; the table sees them without.
RootTable tableOf(const QStringList &slashed, const JoinRule &rule = {})
{
    // The build gets plain titles and finds the pieces again through the splitter, so searches in
    // a title's text never meet a "/".
    QStringList titles;
    for (const QString &title : slashed) {
        titles.append(plainText(title));
    }
    return buildRootTable(titles, splitterOf(slashed), Rules, rule);
}

// Writes each root as "word titles first", with " !" behind a forbidden one, in the table's own
// order, so one list comparison checks counts, first titles, marks and order together.
QStringList wordsOf(const RootTable &table)
{
    QStringList words;
    for (const Root &root : table.roots) {
        // The word goes in first. In a word such as "100%" the sign is followed by a space, so the
        // later arg calls do not take it for a place marker.
        words.append(QStringLiteral("%1 %2 %3%4")
                         .arg(root.word)
                         .arg(root.titles)
                         .arg(root.first)
                         .arg(root.forbidden ? QStringLiteral(" !") : QString()));
    }
    return words;
}
} // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot once for each row
// that its _data partner adds. The slots without a partner run once. The object has no fields, so
// no slot depends on another.
class TestRootTable : public QObject
{
    Q_OBJECT

private slots:
    void wordPieces_data();
    void wordPieces();
    void joining_data();
    void joining();
    void countingAndOrder();
    void partsAfterWholeWords();
    void forbiddenWords();
    void forbiddenVariants_data();
    void forbiddenVariants();
    void rules_data();
    void rules();
    void cancelledBuild_data();
    void cancelledBuild();
    void marketplaceLength_data();
    void marketplaceLength();
    void titleCheck();
    void titleCheckWords_data();
    void titleCheckWords();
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
    // A lone digit is no word, though 2024 and 316 are.
    QTest::newRow("lone digit") << QStringLiteral("5") << false;
    QTest::newRow("bracket") << QStringLiteral("【") << false;
    QTest::newRow("brackets and marks") << QStringLiteral("】[]()…") << false;
    QTest::newRow("full-width space") << QStringLiteral("\u3000") << false;
    QTest::newRow("spaces") << QStringLiteral("  ") << false;
    QTest::newRow("plus sign") << QStringLiteral("+") << false;
    QTest::newRow("stop word") << QStringLiteral("的") << false;
    QTest::newRow("Latin word") << QStringLiteral("iPhone") << true;
    QTest::newRow("emoji") << QStringLiteral("🔥") << false;
    // The piece holds a variation selector besides the two signs; that extra code point must not
    // make it a word.
    QTest::newRow("emoji with a variation selector") << QStringLiteral("❤️✨") << false;
}

void TestRootTable::wordPieces()
{
    QFETCH(QString, piece);
    QFETCH(bool, word);
    // One title of one piece goes in, and the piece is a word if anything comes out. Reading with
    // value(0) turns an empty result into "no word" instead of an access out of range.
    QCOMPARE(!titleWords({{piece}}, Rules).value(0).isEmpty(), word);
}

// All titles of a row feed the counts, but only the words of the first title are compared, so the
// pair in question has to stand in that title.
void TestRootTable::joining_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("firstTitleWords");

    // 收 and 腰 are neighbours in all 3 titles; other rows take one or two of these titles, or add
    // more, to move that count.
    const QStringList three{QStringLiteral("收/腰/连衣裙"), QStringLiteral("显瘦/收/腰"), QStringLiteral("收/腰/长裙")};
    QTest::newRow("single characters together in 3 titles join")
        << three << QStringList{QStringLiteral("收腰"), QStringLiteral("连衣裙")};
    // 收 and 腰 are neighbours in the first title only; each of the other two titles holds just one
    // of them.
    QTest::newRow("together in only 1 title stay apart")
        << three.mid(0, 1) + QStringList{QStringLiteral("收/纳/箱"), QStringLiteral("腰/带")}
        << QStringList{QStringLiteral("收"), QStringLiteral("腰"), QStringLiteral("连衣裙")};
    // How often a word and a single character must stand together grows with the list.
    const auto withOthers = [](QStringList titles, int others) {
        // The added titles hold neither 收腰 nor 裙, so they lengthen the list without touching the
        // count of the pair. The number keeps them distinct.
        for (int i = 0; i < others; ++i) {
            titles.append(QStringLiteral("显瘦/长裙/%1").arg(i));
        }
        return titles;
    };
    // 收腰 and 裙 are neighbours in both titles. With 8 others that is 2 of 10 and they join; with
    // 148 others it is 2 of 150 and they do not, so the count needed lies at 2 or below for 10
    // titles and above 2 for 150.
    const QStringList twice{QStringLiteral("收腰/裙/连衣"), QStringLiteral("收腰/裙/长")};
    QTest::newRow("a word and a character together in 2 of 10 titles join")
        << withOthers(twice, 8) << QStringList{QStringLiteral("收腰裙"), QStringLiteral("连衣")};
    QTest::newRow("a word and a character together in 2 of 150 titles stay apart")
        << withOthers(twice, 148) << QStringList{QStringLiteral("收腰"), QStringLiteral("裙"), QStringLiteral("连衣")};
    // Two single characters are held to a lower bar than a word and a character: the same 2 of 150
    // is enough for 收 and 腰.
    QTest::newRow("two characters together in 2 of 150 titles join all the same")
        << withOthers(three.mid(0, 2), 148) << QStringList{QStringLiteral("收腰"), QStringLiteral("连衣裙")};
    // Both added titles hold 收 as well as 腰, but never as 收 followed by 腰: in the first they stand
    // the other way round, in the second 带 is between them. That makes 3 titles together against 2
    // apart.
    QTest::newRow("a single character often apart beside the other stays apart")
        << (three + QStringList{QStringLiteral("高/腰/收/纳"), QStringLiteral("腰/带/收/拾")})
        << QStringList{QStringLiteral("收"), QStringLiteral("腰"), QStringLiteral("连衣裙")};
    // Each of the 4 added titles holds just one of the two characters, so none of them speaks
    // against the pair. Counting them as apart would give 3 against 4 and break the join.
    QTest::newRow("titles without the other never keep a single character apart")
        << (three + QStringList{QStringLiteral("腰/带"), QStringLiteral("高/腰/裤"), QStringLiteral("腰/围"),
                                QStringLiteral("收/纳")})
        << QStringList{QStringLiteral("收腰"), QStringLiteral("连衣裙")};
    QTest::newRow("one side single is enough: 电 + 动车")
        << QStringList{QStringLiteral("电/动车/头盔"), QStringLiteral("小牛/电/动车"), QStringLiteral("电/动车/电池")}
        << QStringList{QStringLiteral("电动车"), QStringLiteral("头盔")};
    // Takes more than one pass: 吨吨 has to exist as a word before it can join 桶, so the joined
    // words are counted again.
    QTest::newRow("joined again: 吨 + 吨, then 吨吨 + 桶")
        << QStringList{QStringLiteral("吨/吨/桶/大容量"), QStringLiteral("吨/吨/桶/水杯"),
                       QStringLiteral("运动/吨/吨/桶")}
        << QStringList{QStringLiteral("吨吨桶"), QStringLiteral("大容量")};
    // 植物 stands in 3 titles, each time after 多肉, while 多肉 has 1 of its 4 titles without it. One
    // side that keeps to the other is enough.
    QTest::newRow("two words, one seldom without the other, join: 多肉 + 植物")
        << QStringList{QStringLiteral("多肉/植物/盆栽"), QStringLiteral("老桩/多肉/植物"),
                       QStringLiteral("多肉/植物/组合"), QStringLiteral("多肉/花盆")}
        << QStringList{QStringLiteral("多肉植物"), QStringLiteral("盆栽")};
    // 功夫 is in 5 titles, 4 of them with 茶具 after it. 茶具 is in 6, 2 of them without 功夫. The side
    // that strays less decides, here 1 in 5.
    QTest::newRow("two words, one without the other in 1 of its 5 titles, join: 功夫 + 茶具")
        << QStringList{QStringLiteral("功夫/茶具/套装"), QStringLiteral("汝窑/功夫/茶具"),
                       QStringLiteral("功夫/茶具/家用"), QStringLiteral("紫砂壶/功夫/茶具"),
                       QStringLiteral("功夫/茶杯/陶瓷"), QStringLiteral("日式/茶具"),
                       QStringLiteral("玻璃/茶具")}
        << QStringList{QStringLiteral("功夫茶具"), QStringLiteral("套装")};
    // Together in 2 titles, and each of the two words has 1 of its 3 titles without the other, so
    // neither side keeps to the other closely enough.
    QTest::newRow("two words each often without the other stay apart")
        << QStringList{QStringLiteral("智能/预约/煮饭"), QStringLiteral("智能/预约"), QStringLiteral("智能/家用"),
                       QStringLiteral("预约/定时")}
        << QStringList{QStringLiteral("智能"), QStringLiteral("预约"), QStringLiteral("煮饭")};
    // The counts alone speak for a join, 3 titles together and none apart. What holds the words
    // apart is that 耳机 is in the product words.
    QTest::newRow("two words one of the category lists knows never join")
        << QStringList{QStringLiteral("蓝牙/耳机"), QStringLiteral("蓝牙/耳机"), QStringLiteral("蓝牙/耳机")}
        << QStringList{QStringLiteral("蓝牙"), QStringLiteral("耳机")};
    QTest::newRow("a word of three characters joins no word")
        << QStringList{QStringLiteral("雪纺/连衣裙"), QStringLiteral("雪纺/连衣裙"), QStringLiteral("雪纺/连衣裙")}
        << QStringList{QStringLiteral("雪纺"), QStringLiteral("连衣裙")};
    // A bracket, a space and a stop word each part the characters once. If separators were dropped
    // before neighbours are counted, 收 and 腰 would be together in 3 titles, as many as join in the
    // first row.
    QTest::newRow("a separator between neighbours keeps them apart")
        << QStringList{QStringLiteral("收/【/腰"), QStringLiteral("收/ /腰"), QStringLiteral("收/的/腰")}
        << QStringList{QStringLiteral("收"), QStringLiteral("腰")};
}

void TestRootTable::joining()
{
    QFETCH(QStringList, titles);
    QFETCH(QStringList, firstTitleWords);
    // The pieces go to titleWords directly, without a splitter or a table, so a failure here lies
    // in the joining and not in the counting of rows.
    QVector<QStringList> pieces;
    for (const QString &title : titles) {
        pieces.append(slashSplit(title));
    }
    QCOMPARE(titleWords(pieces, Rules).value(0), firstTitleWords);
}

void TestRootTable::countingAndOrder()
{
    // 连衣裙 stands in titles 1 to 3. iPhone and 长裙 both reach 2 titles, and iPhone comes first
    // because title 1 holds it while 长裙 starts in title 2. Titles are numbered from 1.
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

void TestRootTable::partsAfterWholeWords()
{
    // 胶囊 only ever in 胶囊伞 adds no title to it: among the rows of one title it comes after
    // 折叠, which a title writes whole, though its first title is earlier.
    const RootTable table = tableOf({QStringLiteral("胶囊/伞/防晒"), QStringLiteral("折叠/防晒")});
    // 伞 is a single root, yet it has no row here, as it is written only inside 胶囊伞.
    QCOMPARE(wordsOf(table), (QStringList{QStringLiteral("防晒 2 1"), QStringLiteral("胶囊伞 1 1"),
                                          QStringLiteral("折叠 1 2"), QStringLiteral("胶囊 1 1")}));
}

void TestRootTable::forbiddenWords()
{
    // 最 inside 最低价 and 第一 as a word are marked; 最, and "100%" split apart, found in the title's text
    // have red rows of their own, as have words split into innocent halves.
    const RootTable table =
        tableOf({QStringLiteral("最低价/枸杞子"), QStringLiteral("第一/枸杞子"), QStringLiteral("100/%/正品/枸杞子"),
                 QStringLiteral("枸杞子/特级"), QStringLiteral("全球/首发/新款"), QStringLiteral("销量/冠军/祛/斑")});
    // Among the rows of one title, the words come before the forbidden words found only in its
    // text: 100 and 正品, then 100%. The single characters 祛 and 斑 have no rows, only the claim they
    // form.
    QCOMPARE(wordsOf(table),
             (QStringList{QStringLiteral("枸杞子 4 1"), QStringLiteral("最低价 1 1 !"), QStringLiteral("最 1 1 !"),
                          QStringLiteral("第一 1 2 !"), QStringLiteral("100 1 3"), QStringLiteral("正品 1 3"),
                          QStringLiteral("100% 1 3 !"), QStringLiteral("特级 1 4"), QStringLiteral("全球 1 5"),
                          QStringLiteral("首发 1 5"), QStringLiteral("新款 1 5"), QStringLiteral("全球首发 1 5 !"),
                          QStringLiteral("销量 1 6"), QStringLiteral("冠军 1 6"), QStringLiteral("销量冠军 1 6 !"),
                          QStringLiteral("祛斑 1 6 !")}));
    // Title 4, 枸杞子/特级, holds nothing forbidden. Title 6 holds both 销量冠军 and 祛斑 but counts once.
    QCOMPARE(table.forbiddenTitles, 5);
}

void TestRootTable::forbiddenVariants_data()
{
    // The program's own lists: the forbidden words as sellers write them, innocent compounds and claims.
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("found");
    // Words are matched across widths, letter case and kinds of digit, but reported as the title
    // writes them, so the seller can find them there.
    QTest::newRow("full-width per cent sign") << QStringLiteral("100％纯棉T恤") << QStringList{QStringLiteral("100％")};
    QTest::newRow("full-width digits and sign")
        << QStringLiteral("１００％纯棉") << QStringList{QStringLiteral("１００％")};
    QTest::newRow("Arabic digit for a Chinese number")
        << QStringLiteral("销量第1的面膜") << QStringList{QStringLiteral("第1")};
    QTest::newRow("NO.1 in upper case") << QStringLiteral("NO.1口碑保温杯") << QStringList{QStringLiteral("NO.1")};
    QTest::newRow("No.1 in mixed case") << QStringLiteral("保温杯No.1") << QStringList{QStringLiteral("No.1")};
    QTest::newRow("TOP1 in lower case") << QStringLiteral("top1爆款") << QStringList{QStringLiteral("top1")};
    QTest::newRow("TOP1 in full-width forms")
        << QStringLiteral("ＴＯＰ１爆款") << QStringList{QStringLiteral("ＴＯＰ１")};
    QTest::newRow("特效") << QStringLiteral("特效祛痘膏")
                          << QStringList{QStringLiteral("特效"), QStringLiteral("祛痘")};
    QTest::newRow("王牌") << QStringLiteral("王牌销量款") << QStringList{QStringLiteral("王牌")};
    QTest::newRow("万能胶 is glue") << QStringLiteral("万能胶强力胶水") << QStringList{};
    QTest::newRow("万能表 is a meter") << QStringLiteral("数字万能表") << QStringList{};
    QTest::newRow("第一代 is a generation") << QStringLiteral("第一代复刻版") << QStringList{};
    QTest::newRow("第一次 is a first time") << QStringLiteral("宝宝第一次穿的鞋") << QStringList{};
    // The innocent compound is recognised with its digit too: 第1 alone is forbidden, while 第1代 is
    // excused like 第一代.
    QTest::newRow("第1代 as digits") << QStringLiteral("第1代复刻版") << QStringList{};
    // Only the occurrence inside 万能胶 is excused; the second 万能 in the same title is still found,
    // and listed once.
    QTest::newRow("万能 outside the glue") << QStringLiteral("万能胶万能用") << QStringList{QStringLiteral("万能")};
    QTest::newRow("治疗") << QStringLiteral("颈椎治疗仪") << QStringList{QStringLiteral("治疗")};
    QTest::newRow("祛斑") << QStringLiteral("祛斑霜美白") << QStringList{QStringLiteral("祛斑")};
    QTest::newRow("防癌") << QStringLiteral("防癌抗癌食品")
                          << QStringList{QStringLiteral("防癌"), QStringLiteral("抗癌")};
    QTest::newRow("an innocent title") << QStringLiteral("纯棉T恤男夏季") << QStringList{};
}

void TestRootTable::forbiddenVariants()
{
    QFETCH(QString, title);
    QFETCH(QStringList, found);
    // Uses wordRules() and not the small Rules above, so an edit to the program's word lists can
    // change these results. The order of the found words is compared as well.
    QCOMPARE(forbiddenWordsIn(title, wordRules()), found);
}

void TestRootTable::rules_data()
{
    // Titles split by "/" as a splitter might; some rows of the table ("word titles"), and words
    // that are no rows.
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("noRows");
    // Each string is read up to its terminating null, and an empty list stands for "nothing to
    // check".
    const auto list = [](std::initializer_list<const char16_t *> words) {
        QStringList strings;
        for (const char16_t *word : words) {
            strings.append(QString::fromUtf16(word));
        }
        return strings;
    };

    // 新 and 茶 are neighbours in 4 titles, 2024 and 新 in 3. The year must not take 新 away from 茶,
    // and 茶, a single root, has no row because it stands only inside 新茶.
    QTest::newRow("2024/新/茶: a year joins no word")
        << list({u"2024/新/茶/明前/龙井", u"2024/新/茶/特级", u"碧螺春/2024/新/茶", u"新/茶/上市"})
        << list({u"新茶 4", u"2024 3"}) << list({u"2024新", u"2024新茶", u"新", u"茶"});
    QTest::newRow("a year takes 款 and 年")
        << list({u"2024/款/脚垫", u"2023/年/新/款"}) << list({u"2024款 1", u"2023年 1"}) << list({u"2024", u"2023"});
    // 薄 could go either way: with 款 it stands in 4 titles, after 夏季 in 3. The larger count wins,
    // and 薄 is then used up.
    QTest::newRow("夏季/薄/款: the join seen in more titles")
        << list({u"夏季/薄/款/休闲裤", u"夏季/薄/款/西裤", u"夏季/薄/款/运动裤", u"冰丝/薄/款/裤子"})
        << list({u"薄款 4", u"夏季 3"}) << list({u"夏季薄", u"夏季薄款"});
    QTest::newRow("清爽/不/油腻: the join seen in more titles")
        << list({u"清爽/不/油腻/防晒霜", u"清爽/不/油腻/防晒乳", u"清爽/不/油腻/隔离", u"不/油腻/防晒喷雾"})
        << list({u"不油腻 4", u"清爽 3"}) << list({u"清爽不", u"不"});
    // Both joins of 不 are seen in 3 titles. 清爽 has a fourth title without 不 and 油腻 has none, so
    // 不油腻 wins the tie.
    QTest::newRow("清爽/不/油腻: as often together, the join whose words stand apart less")
        << list({u"清爽/不/油腻/防晒霜", u"清爽/不/油腻/防晒乳", u"清爽/不/油腻/隔离", u"清爽/防晒喷雾"})
        << list({u"不油腻 3", u"清爽 4"}) << list({u"清爽不", u"不"});
    // 衬衫/男 and 女/衬衫 each stand in 3 titles, yet neither becomes one word, so 衬衫 keeps its full
    // count of 6.
    QTest::newRow("衬衫/男: 男 and 女 glue onto no word")
        << list({u"衬衫/男/长袖", u"衬衫/男/短袖", u"商务/衬衫/男", u"女/衬衫", u"女/衬衫/雪纺", u"女/衬衫/长袖"})
        << list({u"衬衫 6", u"男 3", u"女 3"}) << list({u"衬衫男", u"女衬衫"});
    QTest::newRow("3-4人") << list({u"帐篷/3-4/人/户外"}) << list({u"3-4人 1"}) << list({u"3-4", u"人"});
    QTest::newRow("XL码") << list({u"T恤/XL/码/宽松"}) << list({u"XL码 1"}) << list({u"XL", u"码"});
    QTest::newRow("40片") << list({u"纸尿裤/40/片/超薄"}) << list({u"40片 1"}) << list({u"40", u"片"});
    // Two units follow one number, so 10/件 must go on to take 套; the next row starts from 10件
    // already in one piece.
    QTest::newRow("10件套") << list({u"保鲜盒/10/件/套"}) << list({u"10件套 1"}) << list({u"10件", u"套"});
    QTest::newRow("10件套 from 10件 and 套")
        << list({u"保鲜盒/10件/套"}) << list({u"10件套 1"}) << list({u"10件", u"套"});
    QTest::newRow("a number with a word joins no neighbour")
        << list({u"3色/可/选", u"3色/可/选", u"3色/可/选"}) << list({u"3色 3", u"可选 3"}) << list({u"3色可"});
    QTest::newRow("切片/刀 and 老板/椅: a head makes one word with the word before it")
        << list({u"切片/刀/家用", u"老板/椅/办公", u"奶茶/色/毛衣"})
        << list({u"切片刀 1", u"切片 1", u"老板椅 1", u"老板 1", u"奶茶色 1", u"奶茶 1"})
        << list({u"刀", u"椅", u"家用刀"});
    QTest::newRow("多肉/植物: two words joined are still rows")
        << list({u"多肉/植物/盆栽", u"老桩/多肉/植物", u"多肉/植物/组合", u"多肉/花盆"})
        << list({u"多肉植物 3", u"多肉 4", u"植物 3", u"盆栽 1"}) << list({u"植物盆栽"});
    QTest::newRow("雨伞/躺椅: two words each ending in a head are two things, not joined")
        << list({u"雨伞/躺椅/户外", u"沙滩/雨伞/躺椅", u"雨伞/躺椅/折叠"}) << list({u"雨伞 3", u"躺椅 3"})
        << list({u"雨伞躺椅"});
    // Title 2 writes 伞 by itself, which earns it a row, and that row then counts 晴雨伞 in title 1
    // too, giving 2.
    QTest::newRow("a head no root alone counted in its word only")
        << list({u"晴雨/伞/女", u"伞/折叠"}) << list({u"晴雨伞 1", u"晴雨 1", u"伞 2"}) << list({u"伞折叠"});
    // In 不/脱色/装 the lead joins first and the head 装 then takes the whole, giving 不脱色装. That word
    // still counts for 不脱色 and 脱色, hence 2 for each.
    QTest::newRow("不/脱色 and 小/颗粒: a lead makes one word with the word after it")
        << list({u"不/脱色/口红", u"小/颗粒/积木", u"不/脱色/装"})
        << list({u"不脱色 2", u"脱色 2", u"小颗粒 1", u"颗粒 1", u"不脱色装 1"}) << list({u"不", u"小", u"口红装"});
    // The splitter cut 超大/号, but 大号 is a word in two other titles. The pieces are therefore read
    // as 超 + 大号, and 大号 counts this title too: 3.
    QTest::newRow("超大/号: a lead goes with the word of the page it leads")
        << list({u"雨伞/超大/号/加固", u"大号/雨伞", u"大号/双人"}) << list({u"超大号 1", u"大号 3"})
        << list({u"超大"});
    QTest::newRow("28调, 150度, 72小时, 5000流明, 3-5年级, 4支装, 5条装")
        << list({u"口琴/28/调", u"眼镜/150/度", u"续航/72/小时", u"投影仪/5000/流明", u"书包/3-5/年级", u"牙刷/4/支装",
                 u"毛巾/5/条/装", u"奶粉/180/天", u"望远镜/20/倍", u"跳绳/6/根"})
        << list({u"28调 1", u"150度 1", u"72小时 1", u"5000流明 1", u"3-5年级 1", u"4支装 1", u"5条装 1", u"180天 1",
                 u"20倍 1", u"6根 1"})
        << list({u"调", u"年级", u"支装", u"流明"});
    QTest::newRow("七/件套 and 三/色: Chinese numerals take a unit")
        << list({u"餐具/七/件套", u"口红/三/色/套装"}) << list({u"七件套 1", u"三色 1", u"口红 1"})
        << list({u"七", u"件套", u"三"});
    QTest::newRow("5个装 and 500ml") << list({u"水杯/5/个/装/500ml"}) << list({u"5个装 1", u"500ml 1"})
                                     << list({u"个", u"装"});
    QTest::newRow("SPF50+ and PA++++ out of one Latin piece")
        << list({u"防晒霜/SPF50+PA++++60ml/清爽"}) << list({u"SPF50+ 1", u"PA++++ 1", u"60ml 1"})
        << list({u"SPF50+PA++++60ml"});
    // A lone "+" is no word by itself, but a run of them directly after PA belongs to it, so they
    // must be put back before pieces without words are dropped.
    QTest::newRow("PA with its plus signs apart")
        << list({u"防晒霜/SPF50+PA/+/+/+/+/清爽"}) << list({u"SPF50+ 1", u"PA++++ 1", u"清爽 1"}) << list({u"PA"});
    // Roots are counted under one form without case and width, so the three spellings make one row
    // of 3 titles under the first spelling.
    QTest::newRow("ＬＥＤ and LED are one root, shown as first seen")
        << list({u"ＬＥＤ/台灯", u"LED/灯泡", u"led/灯带"}) << list({u"ＬＥＤ 3"}) << list({u"LED", u"led"});
    QTest::newRow("２０２４ and 2024 are one root")
        << list({u"２０２４/新款", u"2024/夏季"}) << list({u"２０２４ 2"}) << list({u"2024"});
    QTest::newRow("an emoji is no root") << list({u"🔥/爆款/🔥", u"✨/爆款", u"❤️/爆款"}) << list({u"爆款 3"})
                                         << list({u"🔥", u"✨", u"❤️"});
    QTest::newRow("V领 and polo衫 and 3C认证") << list({u"V/领/T恤", u"v/领/毛衣", u"polo/衫/男", u"3C/认证/头盔"})
                                               << list({u"V领 2", u"polo衫 1", u"3C认证 1"}) << list({u"领", u"衫"});
    // Two titles write 耳机 as a word and two only inside 蓝牙耳机; a root also counts the longer words
    // that hold it, which makes 4.
    QTest::newRow("耳机 in all earphone titles")
        << list({u"蓝牙耳机/降噪", u"耳机/有线", u"蓝牙耳机/运动", u"头戴式/耳机"})
        << list({u"耳机 4", u"蓝牙耳机 2", u"降噪 1"}) << list({});
    QTest::newRow("储物箱 without an unrelated title")
        << list({u"储物/箱/家用", u"储物/箱/大号", u"塑料/储物/箱", u"储物/箱/衣服"}) << list({u"储物箱 4"})
        << list({u"箱"});
    // The added title holds 箱 twice but not 储物, so it neither breaks the join nor adds to its
    // count.
    QTest::newRow("储物箱 with an unrelated title")
        << list({u"储物/箱/家用", u"储物/箱/大号", u"塑料/储物/箱", u"储物/箱/衣服", u"汽车/尾/箱/垫/后备/箱"})
        << list({u"储物箱 4"}) << list({u"箱"});
    QTest::newRow("single characters: no rows unless sellers' words, still joined")
        << list({u"可/折叠/伞", u"可/折叠/椅", u"可/折叠/桌", u"晴雨/伞", u"伞/黑胶"}) << list({u"可折叠 3", u"伞 3"})
        << list({u"可", u"椅", u"桌"});
    // 伞 stands beside 晴雨 and beside 黑胶 in the same 3 titles. The counts are level, and the head
    // goes to the word before it.
    QTest::newRow("a head between two words goes with the word before it")
        << list({u"晴雨/伞/黑胶", u"晴雨/伞/黑胶/防晒", u"折叠/晴雨/伞/黑胶", u"晴雨/两用"})
        << list({u"晴雨伞 3", u"黑胶 3", u"晴雨 4"}) << list({u"伞黑胶"});
    // 雨伞 reaches 4 by two titles cut anew, one that writes it as a word, and 晴雨伞, which holds it.
    // 黑胶 gets 3 from the first three titles.
    QTest::newRow("黑胶雨/伞 is 黑胶/雨伞 where both are words of the page, joined or not")
        << list({u"黑胶雨/伞/折叠", u"黑胶雨/伞/便携", u"雨伞/黑胶", u"晴雨/伞"})
        << list({u"雨伞 4", u"黑胶 3", u"晴雨伞 1"}) << list({u"黑胶雨伞", u"黑胶雨"});
    QTest::newRow("晴雨/伞超/轻便 is 晴雨伞 超轻便 where the page writes 晴雨/伞 elsewhere")
        << list({u"晴雨/伞超/轻便", u"晴雨/伞/黑胶", u"晴雨/两用"})
        << list({u"晴雨伞 2", u"超轻便 1", u"轻便 1", u"晴雨 3"}) << list({u"伞超"});
    QTest::newRow("a one-character root written only inside its words: no row of its own")
        << list({u"晴雨/伞/黑胶", u"折叠/伞/防晒"}) << list({u"晴雨伞 1", u"折叠伞 1", u"晴雨 1", u"折叠 1"})
        << list({u"伞"});
    // 折叠椅 is a word in its own right and is found inside 折叠椅子, so it counts 3. 折叠 appears only as
    // a part of it and counts just the title where it was a piece.
    QTest::newRow("折叠 only as the part of 折叠/椅 is not looked for inside 折叠椅子")
        << list({u"折叠椅子/户外", u"折叠椅子/便携", u"折叠/椅/靠背"}) << list({u"折叠椅 3", u"折叠 1", u"折叠椅子 2"})
        << list({});
    QTest::newRow("挤水免/手洗 is 挤水 免手洗 where the page writes 免手洗 whole and 挤水免 nowhere else")
        << list({u"挤水免/手洗/拖把", u"免手/洗/平板", u"免手/洗/家用"}) << list({u"免手洗 3", u"挤水 1"})
        << list({u"挤水免", u"手洗"});
    // 好养 stands in 3 titles as a piece and 养易活 in 2, so the cut moves. 好养 then counts 5, and what
    // remains of the piece is 易活 in 2 titles.
    QTest::newRow("好/养易活 is 好养 易活 where the page writes 好养 in more titles than 养易活")
        << list({u"好/养易活/多肉", u"新手/好养", u"好养/老桩", u"好养/绿植", u"室内/好/养易活"})
        << list({u"好养 5", u"易活 2"}) << list({u"养易活"});
    // 旅行箱 stands in 3 titles, but taking 箱 out of 箱子 would leave 子, which is neither a word, a
    // head nor a lead, so the piece stays whole.
    QTest::newRow("旅行/箱子 keeps its 子: what is left of a cut piece is a word, a head or a lead")
        << list({u"旅行/箱子/密码", u"旅行箱/万向轮", u"旅行箱/登机", u"旅行箱/静音"}) << list({u"箱子 1"})
        << list({u"子"});
    // 速干 is a word in 2 titles and lies across 风速/干. 风速 is a piece of its own in title 2, however,
    // so it is not cut and keeps both its titles.
    QTest::newRow("冷热/风速/干: a piece the page writes elsewhere is not cut for a word across it")
        << list({u"冷热/风速/干", u"风速/可调", u"速干/毛巾", u"速干/运动"}) << list({u"风速 2", u"速干 2"})
        << list({u"风"});
    QTest::newRow("生/石花: a lone character first in a title goes with the word after it")
        << list({u"生/石花/多肉", u"太阳伞/石花"}) << list({u"生石花 1", u"石花 2"}) << list({});
    QTest::newRow("刮/刮乐: a lone character before a word that begins with it is a doubled character")
        << list({u"免手洗/刮/刮乐/拖地", u"刮乐/神器"}) << list({u"刮刮乐 1", u"刮乐 2"}) << list({});
    QTest::newRow("可/么, 18K/金/锆石, 包头/凉/拖鞋: none but first in a title")
        << list({u"可/么/多么/奶瓶", u"18K/金/锆石/项链", u"包头/凉/拖鞋"}) << list({u"锆石 1", u"拖鞋 1"})
        << list({u"可么", u"可么多么", u"金锆石", u"包头凉", u"凉拖鞋"});
    QTest::newRow("words of no meaning: no rows, still joined")
        << list({u"带/盖/水杯", u"带/盖/饭盒", u"带/盖/碗/可用/微波炉"}) << list({u"带盖 3", u"微波炉 1"})
        << list({u"带", u"可用"});
    // Beyond the bound a piece (a run of letters pasted as a title) is one word, never searched.
    const QString longest = QStringLiteral("led") + QString(LongestHoldingWord - 3, u'x');
    QTest::newRow("a piece as long as a word may be holds words")
        << QStringList{QStringLiteral("LED/台灯"), longest + QStringLiteral("/台灯")} << list({u"LED 2", u"台灯 2"})
        << list({});
    QTest::newRow("a piece longer than any word holds none")
        << QStringList{QStringLiteral("LED/台灯"), longest + QStringLiteral("x/台灯")}
        << QStringList{QStringLiteral("LED 1"), longest + QStringLiteral("x 1")} << list({});
}

void TestRootTable::rules()
{
    QFETCH(QStringList, titles);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, noRows);
    // Splits through the map and joins by the default rule, so the whole build is run and not just
    // the joining.
    const RootTable table = tableOf(titles);
    QStringList all;
    QHash<QString, int> titlesOf;
    for (const Root &root : table.roots) {
        all.append(QStringLiteral("%1 %2").arg(root.word).arg(root.titles));
        titlesOf.insert(root.word, root.titles);
    }
    // Only the listed rows are checked; further rows do not fail a case. The count is part of the
    // text compared, so a right word with a wrong number fails.
    for (const QString &row : rows) {
        QVERIFY2(all.contains(row), qPrintable(QStringLiteral("no row \"%1\" in: %2").arg(row, all.join(u','))));
    }
    for (const QString &word : noRows) {
        QVERIFY2(!titlesOf.contains(word), qPrintable(QStringLiteral("a row \"%1\" in: %2").arg(word, all.join(u','))));
    }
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
    // Both counters are captured by reference: yesAt can change between two builds, and asks
    // starts afresh with each.
    const auto build = [&] {
        asks = 0;
        // Asks count from 1, so a yesAt of 0 never matches. The answer is yes at one ask only, so
        // a build that went on after it would keep asking and end with asks above yesAt.
        return buildRootTable(titles, slashSplit, Rules, {}, [&] { return ++asks == yesAt; });
    };
    // A first build that is never stopped finds how many asks a whole one makes; the -1 row needs
    // that number.
    QVERIFY(build());
    const int wholeAsks = asks;
    // There are 5 titles, so more than 10 asks are required, more than two for each title.
    QVERIFY2(wholeAsks > titles.size() * 2, "asked between the titles of each step");

    yesAt = yesAtAsk < 0 ? wholeAsks : yesAtAsk;
    const std::optional<RootTable> table = build();
    if (yesAt == 0) {
        QVERIFY(table);
        // A build that is asked but never stopped must give the same rows as one without the
        // question.
        QCOMPARE(wordsOf(*table), wordsOf(buildRootTable(titles, slashSplit, Rules)));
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
    // This character takes two UTF-16 units. Counted by unit, the title would come to 5 instead of
    // 2 + 1 = 3.
    QTest::newRow("a character outside the BMP counts once") << QStringLiteral("𠮷a") << 3;
    QTest::newRow("30 Chinese characters are the limit")
        << QStringLiteral("一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十") << 60;
}

void TestRootTable::marketplaceLength()
{
    QFETCH(QString, title);
    QFETCH(int, length);
    // The leading :: is needed because the slot of the same name hides the free function inside
    // the class.
    QCOMPARE(::marketplaceLength(title), length);
}

void TestRootTable::titleCheck()
{
    RootTable table;
    table.titleCount = 10;
    // Listed strongest first, as a table would hold them. 最 is the one marked forbidden.
    const QStringList strongest{QStringLiteral("连衣裙"), QStringLiteral("最"),   QStringLiteral("雪纺"),
                                QStringLiteral("收腰"),   QStringLiteral("显瘦"), QStringLiteral("Ins")};
    for (const QString &word : strongest) {
        table.roots.append(Root{word, 5, 1, word == QStringLiteral("最"), {}});
    }
    // checkTitle cuts the title with the splitter kept in the table, so a table made by hand needs
    // one too.
    table.split = splitterOf({QStringLiteral("最/美/雪纺/连衣裙/INS/风")});
    // The strongest roots that are not forbidden: held or lacking, Latin letters without case.
    const TitleCheck check = checkTitle(QStringLiteral("最美雪纺连衣裙INS风"), table, Rules, 4);
    // Nine Chinese characters at 2 each and three Latin letters at 1 make 18 + ... counted out:
    // 最美雪纺连衣裙 is 14, INS is 3 and 风 is 2, together 19.
    QCOMPARE(check.length, 19);
    QCOMPARE(check.forbidden, QStringList{QStringLiteral("最")});
    // With a limit of 4, the roots looked at are 连衣裙, 雪纺, 收腰 and 显瘦. 最 is passed over without
    // using up a place, and Ins, the fifth, is listed on neither side.
    QCOMPARE(check.present, (QStringList{QStringLiteral("连衣裙"), QStringLiteral("雪纺")}));
    QCOMPARE(check.missing, (QStringList{QStringLiteral("收腰"), QStringLiteral("显瘦")}));
    QCOMPARE(titleCheckText(check), QStringLiteral("19/60  违禁: 最  含: 连衣裙 雪纺  缺: 收腰 显瘦"));

    // 31 Chinese characters count 62, just over the limit of 60. Only the start of the text is
    // compared, since the lists of roots follow it.
    const TitleCheck tooLong = checkTitle(QString(31, QChar(0x88D9)), table, Rules);
    QVERIFY(titleCheckText(tooLong).startsWith(QStringLiteral("62/60 超长")));
}

// Both lists follow the order of the table and not of the title: 茶 comes before 连衣裙 in 茶/连衣裙 but
// after it in the list.
void TestRootTable::titleCheckWords_data()
{
    // The seller's title, split by "/"; the table's roots 连衣裙 茶 收腰 耳机, 收 + 腰 joined.
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("missing");
    // The seller sees 茶 in his title: "缺: 茶" would send him to add it again.
    QTest::newRow("a one-character root inside a word is held")
        << QStringLiteral("奶茶/连衣裙") << QStringList{QStringLiteral("连衣裙"), QStringLiteral("茶")}
        << QStringList{QStringLiteral("收腰"), QStringLiteral("耳机")};
    QTest::newRow("a one-character root inside a longer word is held")
        << QStringLiteral("保温茶杯/连衣裙") << QStringList{QStringLiteral("连衣裙"), QStringLiteral("茶")}
        << QStringList{QStringLiteral("收腰"), QStringLiteral("耳机")};
    QTest::newRow("a one-character root as a word is held")
        << QStringLiteral("茶/连衣裙") << QStringList{QStringLiteral("连衣裙"), QStringLiteral("茶")}
        << QStringList{QStringLiteral("收腰"), QStringLiteral("耳机")};
    QTest::newRow("joined as the table joins")
        << QStringLiteral("收/腰/连衣裙") << QStringList{QStringLiteral("连衣裙"), QStringLiteral("收腰")}
        << QStringList{QStringLiteral("茶"), QStringLiteral("耳机")};
    // Read as plain text the title contains 收腰, but 收 ends one word and 腰 begins the next, so the
    // root is not held.
    QTest::newRow("the text of a root across two words is lacking")
        << QStringLiteral("吸收/腰带") << QStringList{}
        << QStringList{QStringLiteral("连衣裙"), QStringLiteral("茶"), QStringLiteral("收腰"), QStringLiteral("耳机")};
    QTest::newRow("a root inside a longer word is held as the table counts it")
        << QStringLiteral("蓝牙耳机/降噪") << QStringList{QStringLiteral("耳机")}
        << QStringList{QStringLiteral("连衣裙"), QStringLiteral("茶"), QStringLiteral("收腰")};
    // LongestHoldingWord - 2 characters and the two of 耳机 reach the bound exactly; the next row is
    // one character longer and is not searched.
    QTest::newRow("a root inside a piece as long as a word may be is held")
        << QString(LongestHoldingWord - 2, u'蓝') + QStringLiteral("耳机") << QStringList{QStringLiteral("耳机")}
        << QStringList{QStringLiteral("连衣裙"), QStringLiteral("茶"), QStringLiteral("收腰")};
    QTest::newRow("a piece longer than any word holds no root")
        << QString(LongestHoldingWord - 1, u'蓝') + QStringLiteral("耳机") << QStringList{}
        << QStringList{QStringLiteral("连衣裙"), QStringLiteral("茶"), QStringLiteral("收腰"), QStringLiteral("耳机")};
}

void TestRootTable::titleCheckWords()
{
    QFETCH(QString, title);
    QFETCH(QStringList, present);
    QFETCH(QStringList, missing);
    RootTable table;
    for (const QString &word :
         {QStringLiteral("连衣裙"), QStringLiteral("茶"), QStringLiteral("收腰"), QStringLiteral("耳机")}) {
        table.roots.append(Root{word, 5, 1, false, {}});
    }
    table.split = slashSplit;
    // The table is not built from titles, so its joins are written by hand: one entry with the
    // pair 收 + 腰. The title check repeats these joins and does not count neighbours itself, as a
    // single title could not.
    table.joins = {Joins{{{QStringLiteral("收"), QStringLiteral("腰")}, {3, 0}}}};
    const TitleCheck check = checkTitle(title, table, Rules);
    QCOMPARE(check.present, present);
    QCOMPARE(check.missing, missing);
}

// Needs no display, as it creates no GUI application. The moc file has to be included here because
// the test class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRootTable)
#include "tst_roottable.moc"
