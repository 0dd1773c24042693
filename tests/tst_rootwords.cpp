// Root words of real-looking product titles through the dictionary, the product words and the
// joining of neighbours: each category's expected roots must come out whole. Prints the share, and
// the gold set's figures side by side for the splitting before, the candidates and jieba itself.
#include "frisosplitter.h"
#include "roottable.h"
#include "wordlists.h"
#include "wordsplitter.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <limits>
#include <utility>

// Qt Test calls initTestCase first and cleanupTestCase last, wherever they are declared. The slots
// between them add up figures in the fields, and the last one prints the totals and holds the
// check on the share of whole roots, so that check covers all categories together and not one row.
class TestRootWords : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rootsComeOutWhole_data();
    void rootsComeOutWhole();
    void cleanupTestCase();
    void goldSet_data();
    void goldSet();
    void rulesOnTheSplittersPieces_data();
    void rulesOnTheSplittersPieces();
    void splitterKeepsThePiecesAsTheyStand_data();
    void splitterKeepsThePiecesAsTheyStand();

private:
    // The stock dictionary alone, then with the product words, then with neighbours joined too.
    enum Setup { Stock, ProductWords, Joined, SetupCount };

    // One way of splitting measured on the gold set, with its figures per category.
    struct GoldColumn
    {
        // Takes just what defines a way of splitting; the figures start empty and goldSet fills
        // them category by category.
        GoldColumn(QString name_, Splitter split_, WordRules rules_)
            : name(std::move(name_)), split(std::move(split_)), rules(std::move(rules_))
        {
        }

        QString name;
        Splitter split;
        WordRules rules;
        // Both figures are percentages, and the key is the name of the category, which is also the
        // tag of its test row.
        QHash<QString, QPair<double, double>> figures; // category: recall, accepted rows
        // Per set of titles: expected roots, found, rows read, rows accepted.
        QHash<QString, std::array<int, 4>> counts;
    };

    // Some gold columns keep a plain pointer to this splitter and to the stock one, so neither may
    // be replaced once goldSet_data has run.
    std::unique_ptr<WordSplitter> m_splitter;
    std::unique_ptr<WordSplitter> m_stockSplitter;
    // Counted once per category and shared by the three setups as the denominator of their shares.
    int m_expected = 0;
    // Indexed by Setup, whose last entry gives the size; a new setup has to be added before
    // SetupCount.
    int m_found[SetupCount] = {};
    // Held by the gold columns' splits.
    std::shared_ptr<FrisoSplitter> m_frisoBefore;
    std::shared_ptr<FrisoSplitter> m_frisoCategory;
    std::shared_ptr<FrisoSplitter> m_frisoLarger;
    // Filled once by goldSet_data, updated by each row of goldSet and read by cleanupTestCase. The
    // order here is the order of the printed columns.
    QVector<GoldColumn> m_gold;
    // The categories of each set of titles, in order.
    QVector<QPair<QString, QStringList>> m_goldSets;
    // Leads from the name of a category to its set of titles. A name used in two sets would keep
    // only the later set.
    QHash<QString, QString> m_setOf;
};

namespace {
// One category of the gold set: titles, the roots a seller expects of each, the words accepted as rows.
struct GoldCategory
{
    QString name;
    QStringList titles;
    QVector<QStringList> roots;
    QSet<QString> accepted;
};

// Reads a text file line by line: "#" starts a comment, "[name]" opens a category, "accept:" lists
// further accepted words, and other lines hold a title, " | " and its roots. A file that cannot be
// opened gives an empty list, which the callers catch by its size.
QVector<GoldCategory> readGoldSet(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    QVector<GoldCategory> categories;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty() || line.startsWith(u'#')) {
            continue;
        }
        if (line.startsWith(u'[')) {
            // For "[cups]" the bracket is found at 5, so 4 characters are taken from position 1:
            // "cups".
            categories.append(GoldCategory{line.mid(1, line.indexOf(u']') - 1), {}, {}, {}});
            continue;
        }
        // Lines before the first "[name]" belong to no category and are skipped, which also keeps
        // last() below from being called on an empty list.
        if (categories.isEmpty()) {
            continue;
        }
        GoldCategory &category = categories.last();
        const auto words = [](const QString &text) { return text.split(u' ', Qt::SkipEmptyParts); };
        if (line.startsWith(QStringLiteral("accept:"))) {
            // "accept:" has 7 characters. A category may have several such lines, as their words
            // add up in one set.
            for (const QString &word : words(line.mid(7))) {
                category.accepted.insert(word.toCaseFolded());
            }
            continue;
        }
        // The separator has 3 characters, hence bar + 3. Each title line must contain it, even
        // when the title expects no roots.
        const int bar = line.indexOf(QStringLiteral(" | "));
        category.titles.append(line.left(bar));
        category.roots.append(words(line.mid(bar + 3)));
        // A root that any title expects is an accepted row as well, so it need not be repeated
        // after "accept:".
        for (const QString &root : category.roots.constLast()) {
            category.accepted.insert(root.toCaseFolded());
        }
    }
    return categories;
}

// How many of a table's strongest rows a seller is asked to read.
constexpr int StrongestRows = 40;
} // namespace

// Without both splitters the test cannot run: when this slot fails, Qt Test skips the test
// functions, so they may use the two pointers unchecked.
void TestRootWords::initTestCase()
{
    // Both splitters read the same dictionary; the product words are the only difference, so a gap
    // between their shares is due to those words.
    m_splitter = WordSplitter::load(WordSplitter::defaultDictionaryDir(), productWords());
    m_stockSplitter = WordSplitter::load(WordSplitter::defaultDictionaryDir(), {});
    QVERIFY2(m_splitter && m_stockSplitter, "python3-jieba's dictionary is not installed");
}

namespace {
// The words of jieba's dictionary, to feed friso's.
QStringList dictionaryWords(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    QStringList words;
    // Each line starts with the word, followed by a space and further fields. Cutting the raw
    // bytes at the space is sound, since in UTF-8 that byte cannot be part of a longer character.
    for (const QByteArray &line : file.readAll().split('\n')) {
        const int space = line.indexOf(' ');
        // Passes over empty lines and lines without a space, where indexOf gives -1.
        if (space > 0) {
            words.append(QString::fromUtf8(line.left(space)));
        }
    }
    return words;
}

// jieba's own cut of each title, by Debian's python3-jieba; none without it.
QHash<QString, QStringList> jiebaPieces(const QStringList &titles)
{
    QProcess jieba;
    jieba.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(KORVELA_TOOLS "/jieba_split.py")});
    if (!jieba.waitForStarted(10000)) {
        return {};
    }
    // One title per line, so a title must not contain a line break, or the answers would shift
    // against the titles.
    jieba.write(titles.join(u'\n').toUtf8() + '\n');
    // Closing the channel gives the script the end of its input; a script that reads to the end
    // would otherwise wait until the time limit below.
    jieba.closeWriteChannel();
    if (!jieba.waitForFinished(60000) || jieba.exitCode() != 0) {
        return {};
    }
    const QStringList lines = QString::fromUtf8(jieba.readAllStandardOutput()).split(u'\n');
    QHash<QString, QStringList> pieces;
    // Answers are matched to titles by position. The text after the last line break is an extra
    // empty line, which the bound on titles.size() leaves out, and a short answer ends the loop
    // early.
    for (qsizetype i = 0; i < titles.size() && i < lines.size(); ++i) {
        pieces.insert(titles.at(i), lines.at(i).split(u'\t'));
    }
    return pieces;
}
} // namespace

// Each row gives a handful of titles of one category and the roots that must appear in their
// table. Only presence is asked for here, not the number of titles; goldSet looks at the counts.
void TestRootWords::rootsComeOutWhole_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("roots");

    QTest::newRow("dresses") << QStringList{
        QStringLiteral("2024新款夏季女装雪纺连衣裙收腰显瘦气质碎花长裙"),
        QStringLiteral("雪纺连衣裙女夏2024新款法式收腰显瘦小个子裙子"),
        QStringLiteral("碎花连衣裙女夏季新款收腰显瘦雪纺裙度假风长裙"),
        QStringLiteral("法式收腰连衣裙女2024夏新款显瘦气质雪纺碎花裙"),
        QStringLiteral("夏季雪纺连衣裙小个子收腰显瘦温柔风碎花长裙女"),
    } << QStringList{QStringLiteral("连衣裙"), QStringLiteral("雪纺"), QStringLiteral("收腰"), QStringLiteral("显瘦"),
                     QStringLiteral("碎花"), QStringLiteral("法式"), QStringLiteral("小个子"), QStringLiteral("新款"),
                     QStringLiteral("气质"), QStringLiteral("夏季"), QStringLiteral("2024")};
    // 吨吨桶 stands in all 5 titles, while 运动水壶 is written in the second title only, so that root
    // cannot rely on being repeated.
    QTest::newRow("cups") << QStringList{
        QStringLiteral("316不锈钢保温杯大容量吨吨桶男女便携水杯1500ml"),
        QStringLiteral("吨吨桶大容量水杯男生运动水壶耐高温便携吸管杯"),
        QStringLiteral("大容量吨吨桶女夏季高颜值吸管杯运动水杯2000ml"),
        QStringLiteral("吨吨桶保温杯316不锈钢大容量男士户外水壶"),
        QStringLiteral("高颜值吨吨桶女生大容量吸管水杯便携运动健身"),
    } << QStringList{QStringLiteral("吨吨桶"), QStringLiteral("大容量"), QStringLiteral("保温杯"),
                     QStringLiteral("不锈钢"), QStringLiteral("吸管杯"), QStringLiteral("水杯"), QStringLiteral("便携"),
                     QStringLiteral("高颜值"), QStringLiteral("运动水壶"), QStringLiteral("316"),
                     QStringLiteral("1500ml")};
    QTest::newRow("helmets") << QStringList{
        QStringLiteral("3C认证电动车头盔男女士四季通用半盔安全帽"),
        QStringLiteral("电动车头盔女夏季防晒半盔3C认证电瓶车安全帽"),
        QStringLiteral("新国标3C认证头盔电动车男款四季通用全盔"),
        QStringLiteral("电动车安全帽女可爱韩版头盔夏季透气半盔3C认证"),
        QStringLiteral("头盔电动车电瓶车男女通用四季冬季保暖全盔"),
    } << QStringList{QStringLiteral("电动车"), QStringLiteral("头盔"), QStringLiteral("半盔"), QStringLiteral("全盔"),
                     QStringLiteral("安全帽"), QStringLiteral("四季通用"), QStringLiteral("电瓶车"),
                     QStringLiteral("新国标"), QStringLiteral("韩版")};
    // 半入耳 is written only within 半入耳式, and 续航 only within 超长续航, so both depend on how the longer
    // run is cut or searched.
    QTest::newRow("earphones") << QStringList{
        QStringLiteral("蓝牙耳机真无线降噪入耳式超长续航适用苹果华为"),
        QStringLiteral("高颜值蓝牙耳机女生款无线降噪运动耳机超长续航"),
        QStringLiteral("降噪蓝牙耳机无线入耳式游戏电竞低延迟超长续航"),
        QStringLiteral("2024新款蓝牙耳机半入耳式无线运动跑步高颜值"),
        QStringLiteral("无线蓝牙耳机降噪超长续航适用华为小米苹果"),
    } << QStringList{QStringLiteral("蓝牙耳机"), QStringLiteral("降噪"), QStringLiteral("无线"),
                     QStringLiteral("入耳式"), QStringLiteral("续航"), QStringLiteral("高颜值"), QStringLiteral("华为"),
                     QStringLiteral("苹果"), QStringLiteral("电竞"), QStringLiteral("半入耳")};
    // The last title adds brackets and a space, which must not end up in a root.
    QTest::newRow("goji berries") << QStringList{
        QStringLiteral("宁夏枸杞子500g特级免洗正宗中宁枸杞官方旗舰店"),
        QStringLiteral("枸杞子宁夏特级500g免洗头茬红枸杞泡水"),
        QStringLiteral("中宁枸杞宁夏特级正宗枸杞子免洗500g罐装"),
        QStringLiteral("宁夏枸杞子特级免洗黑枸杞红枸杞组合礼盒装"),
        QStringLiteral("【官方正品】宁夏枸杞子特级500g 免洗"),
    } << QStringList{QStringLiteral("枸杞子"), QStringLiteral("宁夏"), QStringLiteral("特级"), QStringLiteral("免洗"),
                     QStringLiteral("500g"), QStringLiteral("中宁"), QStringLiteral("正宗"), QStringLiteral("黑枸杞"),
                     QStringLiteral("旗舰店")};
    QTest::newRow("sofas and cabinets") << QStringList{
        QStringLiteral("布艺沙发客厅小户型北欧简约现代三人位沙发"),
        QStringLiteral("小户型沙发客厅北欧风布艺沙发简约现代出租房"),
        QStringLiteral("懒人沙发可躺可睡小户型卧室单人沙发椅"),
        QStringLiteral("北欧简约布艺沙发小户型客厅科技布沙发"),
        QStringLiteral("床头柜实木简约现代卧室小型收纳柜北欧床边柜"),
    } << QStringList{QStringLiteral("布艺沙发"), QStringLiteral("小户型"), QStringLiteral("北欧"),
                     QStringLiteral("简约"), QStringLiteral("客厅"), QStringLiteral("懒人沙发"),
                     QStringLiteral("床头柜"), QStringLiteral("实木"), QStringLiteral("卧室"), QStringLiteral("现代")};
    // A category the product words do not know: only the joining of neighbours makes its words.
    QTest::newRow("cat litter") << QStringList{
        QStringLiteral("豆腐猫砂除臭无尘结团快6L大袋猫砂包邮"),
        QStringLiteral("猫砂豆腐砂10公斤原味除臭低尘猫咪用品"),
        QStringLiteral("混合猫砂豆腐膨润土除臭结团6L猫砂盆用"),
        QStringLiteral("豆腐猫砂绿茶味除臭可冲厕所猫砂20斤"),
        QStringLiteral("膨润土猫砂除臭结团低尘10kg猫咪用品"),
    } << QStringList{QStringLiteral("猫砂"), QStringLiteral("豆腐"), QStringLiteral("除臭"), QStringLiteral("结团"),
                     QStringLiteral("膨润土"), QStringLiteral("低尘"), QStringLiteral("猫咪"), QStringLiteral("用品")};
    // iPhone15 is written once before ProMax and once before Chinese text, so the model has to
    // come out of a longer Latin run or from the second title.
    QTest::newRow("phone cases") << QStringList{
        QStringLiteral("苹果15手机壳iPhone15ProMax硅胶防摔保护套"),
        QStringLiteral("iPhone15手机壳透明防摔硅胶保护套男女款"),
        QStringLiteral("适用苹果14手机壳防摔硅胶软壳高级感iPhone14Pro"),
        QStringLiteral("手机壳iPhone13透明防摔硅胶新款保护套"),
    } << QStringList{QStringLiteral("手机壳"), QStringLiteral("防摔"), QStringLiteral("硅胶"),
                     QStringLiteral("保护套"), QStringLiteral("透明"), QStringLiteral("苹果"), QStringLiteral("iPhone15"),
                     QStringLiteral("高级感")};
}

// Builds the table of one category three times and adds the roots found to m_found. A root that is
// not whole does not fail here; it is reported for the last setup, and cleanupTestCase judges the
// sum.
void TestRootWords::rootsComeOutWhole()
{
    QFETCH(QStringList, titles);
    QFETCH(QStringList, roots);
    JoinRule noJoins;
    // No pair of neighbours can be together in that many titles, so joining by count is switched
    // off for the first two setups.
    noJoins.minTogether = std::numeric_limits<int>::max();
    // Stands before the loop over the setups, so that the expected roots are not counted three
    // times.
    m_expected += int(roots.size());
    for (int setup = Stock; setup < SetupCount; ++setup) {
        // Only Stock uses the plain dictionary. ProductWords and Joined share a splitter and
        // differ in the join rule alone, so each step of the comparison changes one thing.
        const WordSplitter &splitter = setup == Stock ? *m_stockSplitter : *m_splitter;
        const RootTable table = buildRootTable(
            titles, [&splitter](const QString &text) { return splitter.split(text); }, wordRules(),
            setup == Joined ? JoinRule{} : noJoins);
        QSet<QString> words;
        QStringList all;
        for (const Root &root : table.roots) {
            words.insert(root.word.toCaseFolded());
            all.append(root.word);
        }
        QStringList missing;
        for (const QString &root : roots) {
            // Both sides are case-folded, so a root shown as IPHONE15 would still count as
            // iPhone15.
            if (words.contains(root.toCaseFolded())) {
                ++m_found[setup];
            } else {
                missing.append(root);
            }
        }
        // Lists only what the full setup misses; the other two are there for comparison.
        if (setup == Joined && !missing.isEmpty()) {
            qInfo("not whole: %s (the roots: %s)", qPrintable(missing.join(u' ')), qPrintable(all.join(u' ')));
        }
    }
}

// Titles the rules were not written against: per category, the share of the expected roots that
// the table counts in as many titles as expect them, and the share of its strongest rows a seller
// accepts, for each way of splitting. Figures to read, not thresholds.
void TestRootWords::goldSet_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QVector<QStringList>>("roots");
    QTest::addColumn<QSet<QString>>("accepted");
    // The gold set, and titles written after the category words to see whether they carry further.
    const QVector<GoldCategory> gold = readGoldSet(QStringLiteral(KORVELA_TEST_DATA "/goldtitles.txt"));
    // A file that cannot be read gives an empty list. Without these checks the test would run with
    // fewer rows and still pass.
    QVERIFY2(gold.size() >= 12, "the gold set is missing");
    const QVector<GoldCategory> fresh = readGoldSet(QStringLiteral(KORVELA_TEST_DATA "/freshtitles.txt"));
    QVERIFY2(!fresh.isEmpty(), "the fresh titles are missing");
    // Written before the head nouns, leading characters and the seller's words.
    const QVector<GoldCategory> fresher = readGoldSet(QStringLiteral(KORVELA_TEST_DATA "/newtitles.txt"));
    QVERIFY2(fresher.size() >= 12, "the new titles are missing");
    // Written before the rules for lone heads and glued pieces, as a check that they carry.
    const QVector<GoldCategory> check = readGoldSet(QStringLiteral(KORVELA_TEST_DATA "/checktitles.txt"));
    QVERIFY2(check.size() >= 6, "the check titles are missing");
    // The rows have to be added at each call, but the columns and the lists of sets live in fields
    // and would double if this function ran again. They are therefore filled only while m_gold is
    // empty.
    const bool first = m_gold.isEmpty();
    QStringList allTitles;
    for (const auto &[set, categories] :
         {qMakePair(QStringLiteral("gold set"), gold), qMakePair(QStringLiteral("fresh titles"), fresh),
          qMakePair(QStringLiteral("new titles"), fresher), qMakePair(QStringLiteral("check titles"), check)}) {
        QStringList names;
        for (const GoldCategory &category : categories) {
            // The tag is the name of the category: goldSet reads it back to look up the set and to
            // store the figures, so names must be unique across all four files.
            QTest::newRow(qPrintable(category.name)) << category.titles << category.roots << category.accepted;
            // Gathers the titles of all the sets, so that jieba is started once for the lot.
            allTitles += category.titles;
            names.append(category.name);
            m_setOf.insert(category.name, set);
        }
        // m_goldSets keeps sets and categories in file order, which m_setOf, a hash, would not.
        if (first) {
            m_goldSets.append({set, names});
        }
    }
    if (!first) {
        return;
    }

    // Before: friso with the product words of eight categories.
    const QStringList earlierWords = wordListResource(QStringLiteral("productwords.txt"));
    // The earlier product words replace the present ones in the rules as well as in the splitter;
    // the other lists stay as they are now. The column therefore shows the earlier splitting under
    // the present rules.
    WordRules earlierRules = wordRules();
    earlierRules.productWords = earlierWords;
    // The closure holds its own share of the splitter and keeps it alive for as long as a column
    // uses it.
    const auto frisoSplit = [](const std::shared_ptr<FrisoSplitter> &friso) -> Splitter {
        return [friso](const QString &text) { return friso->split(text); };
    };
    m_frisoBefore = FrisoSplitter::load(FrisoSplitter::defaultDictionaryDir(), earlierWords);
    QVERIFY2(m_frisoBefore, "friso-dict is not installed");
    m_gold.append({QStringLiteral("before (friso)"), frisoSplit(m_frisoBefore), earlierRules});
    // friso with the category words of the whole marketplace.
    m_frisoCategory = FrisoSplitter::load(FrisoSplitter::defaultDictionaryDir(), productWords());
    m_gold.append({QStringLiteral("friso + category words"), frisoSplit(m_frisoCategory), wordRules()});
    // friso fed jieba's dictionary too.
    const QStringList larger = dictionaryWords(WordSplitter::defaultDictionaryDir() + QStringLiteral("/dict.txt"));
    // Takes the category words and the words of jieba's dictionary together, so that this column
    // differs from the one before it only in the size of the vocabulary.
    m_frisoLarger = FrisoSplitter::load(FrisoSplitter::defaultDictionaryDir(), productWords() + larger);
    m_gold.append({QStringLiteral("friso + jieba dict + category words"), frisoSplit(m_frisoLarger), wordRules()});
    // The word graph over jieba's dictionary, alone and with the category words (the splitting chosen).
    const WordSplitter *stock = m_stockSplitter.get();
    // Captures a plain pointer; the splitter itself belongs to the test object, which also owns
    // the columns.
    m_gold.append({QStringLiteral("graph, dictionary alone"),
                   [stock](const QString &text) { return stock->split(text); }, wordRules()});
    const WordSplitter *chosen = m_splitter.get();
    m_gold.append({QStringLiteral("after (graph + category words)"),
                   [chosen](const QString &text) { return chosen->split(text); }, wordRules()});
    // jieba itself, its dictionary used plainly: the reference.
    const QHash<QString, QStringList> jieba = jiebaPieces(allTitles);
    // jieba's own cut is a reference to compare with, so its absence is a warning and one column
    // less, not a failure.
    if (jieba.isEmpty()) {
        qWarning("no jieba reference: python3-jieba is not installed");
    } else {
        // The pieces were fetched beforehand and are looked up by the full title. A text that was
        // not among the titles comes back as one piece.
        m_gold.append({QStringLiteral("jieba (reference)"),
                       [jieba](const QString &text) { return jieba.value(text, QStringList{text}); }, wordRules()});
    }
}

// Measures one category under each way of splitting. It prints and stores figures and compares
// them with no threshold, so worse figures do not fail the test.
void TestRootWords::goldSet()
{
    QFETCH(QStringList, titles);
    QFETCH(QVector<QStringList>, roots);
    QFETCH(QSet<QString>, accepted);
    // For each root, the number of titles that expect it, under its case-folded form.
    QHash<QString, int> expectedIn;
    for (const QStringList &titleRoots : roots) {
        for (const QString &root : titleRoots) {
            ++expectedIn[root.toCaseFolded()];
        }
    }
    // A reference that is not const, as the results are written back into the column.
    for (GoldColumn &column : m_gold) {
        const RootTable table = buildRootTable(titles, column.split, column.rules);
        QHash<QString, int> titlesOf;
        for (const Root &root : table.roots) {
            titlesOf.insert(root.word.toCaseFolded(), root.titles);
        }
        int expected = 0;
        int found = 0;
        QStringList short_;
        for (auto it = expectedIn.cbegin(); it != expectedIn.cend(); ++it) {
            // A root earns at most as many titles as expect it. Expected in 4 titles and counted
            // in 3 it gives 3; counted in 6 it gives 4, so a surplus on one root cannot cover a
            // gap on another. A root without a row gives 0.
            const int counted = std::min(titlesOf.value(it.key()), it.value());
            expected += it.value();
            found += counted;
            if (counted < it.value()) {
                short_.append(QStringLiteral("%1 %2/%3").arg(it.key()).arg(counted).arg(it.value()));
            }
        }
        // The hash is walked in no fixed order; sorting makes the output of two runs comparable.
        short_.sort();
        // A small category may have fewer rows than the cap, and its share is then taken of the
        // rows it has.
        const int rows = std::min(int(table.roots.size()), StrongestRows);
        int acceptedRows = 0;
        QStringList rejected;
        for (int i = 0; i < rows; ++i) {
            const Root &root = table.roots.at(i);
            // A red row is a warning the seller wants whatever its word.
            if (root.forbidden || accepted.contains(root.word.toCaseFolded())) {
                ++acceptedRows;
            } else {
                rejected.append(root.word);
            }
        }
        // The first access to a set creates four zeros; the categories of that set then add to
        // them. The order is expected, found, rows read, rows accepted, and cleanupTestCase reads
        // it by the same positions.
        std::array<int, 4> &counts = column.counts[m_setOf.value(QString::fromUtf8(QTest::currentDataTag()))];
        counts[0] += expected;
        counts[1] += found;
        counts[2] += rows;
        counts[3] += acceptedRows;
        const double recall = 100.0 * found / expected;
        const double acceptedShare = 100.0 * acceptedRows / rows;
        column.figures.insert(QString::fromUtf8(QTest::currentDataTag()), {recall, acceptedShare});
        qInfo("gold %s, %s: recall %.1f %% (%d of %d), accepted %.1f %% (%d of %d rows)", QTest::currentDataTag(),
              qPrintable(column.name), recall, found, expected, acceptedShare, acceptedRows, rows);
        qInfo("  short: %s", qPrintable(short_.join(QStringLiteral(", "))));
        qInfo("  rejected: %s", qPrintable(rejected.join(u' ')));
    }
}

void TestRootWords::cleanupTestCase()
{
    // Per set of titles a table: per category recall / accepted rows, a column per way of splitting.
    const auto percent = [](int part, int whole) { return whole > 0 ? 100.0 * part / whole : 0.0; };
    // One table for each set of titles, written with "|" between the cells so that it can be
    // pasted as a Markdown table.
    for (const auto &[set, categories] : std::as_const(m_goldSets)) {
        std::printf("%s, recall / accepted of the %d strongest rows, in %%:\n| category |", qPrintable(set),
                    StrongestRows);
        for (const GoldColumn &column : std::as_const(m_gold)) {
            std::printf(" %s |", qPrintable(column.name));
        }
        // One rule cell for the category column and one more for each way of splitting, to match
        // the heading.
        std::printf("\n|---|%s\n", qPrintable(QStringLiteral("---|").repeated(m_gold.size())));
        // Prints one line of the table; the function passed in chooses the two figures for each
        // column, so that the categories and the total share the layout.
        const auto row = [this](const QString &name,
                                const std::function<QPair<double, double>(const GoldColumn &)> &of) {
            std::printf("| %s |", qPrintable(name));
            for (const GoldColumn &column : std::as_const(m_gold)) {
                const QPair<double, double> figures = of(column);
                std::printf(" %.1f / %.1f |", figures.first, figures.second);
            }
            std::printf("\n");
        };
        for (const QString &category : categories) {
            row(category, [&category](const GoldColumn &column) { return column.figures.value(category); });
        }
        // The total comes from the summed counts and not from the mean of the percentages, so a
        // category with more expected roots weighs more. The binding is captured as set = set
        // because C++17 does not allow a lambda to capture a structured binding by name.
        row(QStringLiteral("all"), [&set = set, percent](const GoldColumn &column) {
            const std::array<int, 4> counts = column.counts.value(set);
            return qMakePair(percent(counts[1], counts[0]), percent(counts[3], counts[2]));
        });
        for (const GoldColumn &column : std::as_const(m_gold)) {
            // The search for the lowest starts from 100, the highest a share can reach. A category
            // that was not measured reads as 0 and pulls the lowest down to 0.
            double lowestRecall = 100;
            double lowestAccepted = 100;
            for (const QString &category : categories) {
                lowestRecall = std::min(lowestRecall, column.figures.value(category).first);
                lowestAccepted = std::min(lowestAccepted, column.figures.value(category).second);
            }
            const std::array<int, 4> counts = column.counts.value(set);
            std::printf("%s, %s: recall %.1f (lowest %.1f), accepted %.1f (lowest %.1f)\n", qPrintable(set),
                        qPrintable(column.name), percent(counts[1], counts[0]), lowestRecall,
                        percent(counts[3], counts[2]), lowestAccepted);
        }
    }
    // Nothing was added up when rootsComeOutWhole did not run, for example when a single test was
    // picked on the command line or the dictionary could not be loaded. The shares would then
    // divide by zero.
    if (m_expected == 0) {
        return;
    }
    const auto share = [this](Setup setup) { return 100.0 * m_found[setup] / m_expected; };
    std::printf("root_recall_stock_dictionary_pct: %.1f\n", share(Stock));
    std::printf("root_recall_with_product_words_pct: %.1f\n", share(ProductWords));
    std::printf("root_recall_pct: %.1f (%d of %d expected roots whole)\n", share(Joined), m_found[Joined], m_expected);
    // The rows above expect 76 roots in all, so 69 must come out whole (90.8 %); 68 would be 89.5
    // % and fail. Adding a category moves this bound.
    QVERIFY2(share(Joined) >= 90.0, qPrintable(QStringLiteral("%1 % of the expected roots whole").arg(share(Joined))));
}

// The rules' cases as the splitter cuts them, which the table tests only assume.
void TestRootWords::rulesOnTheSplittersPieces_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("rows"); // "word titles"
    // Here the splitter decides where number and unit are cut, so these rows check that its pieces
    // are ones the unit rules can put together again. 大米5斤装东北 is expected to give 5斤.
    QTest::newRow("numbers with units") << QStringList{
        QStringLiteral("帐篷户外3-4人全自动速开"), QStringLiteral("纸尿裤XL码40片超薄"),
        QStringLiteral("保鲜盒10件套带盖"),        QStringLiteral("防晒霜SPF50+PA++++清爽"),
        QStringLiteral("充电宝20000mAh快充"),      QStringLiteral("大米5斤装东北"),
    } << QStringList{QStringLiteral("3-4人 1"), QStringLiteral("XL码 1"), QStringLiteral("40片 1"),
                     QStringLiteral("10件套 1"), QStringLiteral("SPF50+ 1"), QStringLiteral("PA++++ 1"),
                     QStringLiteral("20000mAh 1"), QStringLiteral("5斤 1")};
    // Both spellings must lead to one row of 2 titles, shown in the full-width form because the
    // first title writes it so.
    QTest::newRow("full-width forms") << QStringList{
        QStringLiteral("ＬＥＤ台灯护眼２０２４新款"),
        QStringLiteral("LED台灯学习2024新款"),
    } << QStringList{QStringLiteral("ＬＥＤ 2"), QStringLiteral("２０２４ 2"), QStringLiteral("台灯 2")};
    QTest::newRow("a year joins no word")
        << QStringList{QStringLiteral("2024新茶明前特级龙井"), QStringLiteral("2024新茶碧螺春绿茶"),
                       QStringLiteral("铁观音2024新茶浓香型"), QStringLiteral("2024新茶信阳毛尖")}
        << QStringList{QStringLiteral("2024 4"), QStringLiteral("新茶 4")};
    QTest::newRow("earphones in every earphone title")
        << QStringList{QStringLiteral("蓝牙耳机无线降噪"), QStringLiteral("有线耳机入耳式"),
                       QStringLiteral("头戴式耳机电竞"), QStringLiteral("降噪蓝牙耳机运动")}
        << QStringList{QStringLiteral("耳机 4"), QStringLiteral("蓝牙耳机 2")};
    QTest::newRow("heads, leads and units on the splitter's pieces")
        << QStringList{QStringLiteral("切片刀家用厨房"), QStringLiteral("老板椅办公室"),
                       QStringLiteral("口红不脱色持久"), QStringLiteral("雨伞胶囊伞迷你"),
                       QStringLiteral("口琴28调初学者"), QStringLiteral("眼镜150度近视")}
        << QStringList{QStringLiteral("切片刀 1"), QStringLiteral("老板椅 1"), QStringLiteral("不脱色 1"),
                       QStringLiteral("胶囊伞 1"), QStringLiteral("28调 1"),   QStringLiteral("150度 1")};
    QTest::newRow("the leads of the trade's verbs: 去, 抗, 护")
        << QStringList{QStringLiteral("内衣专用洗衣液去血渍"), QStringLiteral("雨伞加固抗暴雨双人"),
                       QStringLiteral("枕头护颈椎助睡眠")}
        << QStringList{QStringLiteral("去血渍 1"), QStringLiteral("抗暴雨 1"), QStringLiteral("护颈椎 1")};
    // 多肉 counts all 4 titles, including the one with 花盆, while 多肉植物 and 植物 count the 3 that write
    // both words.
    QTest::newRow("two words as one root, the parts still rows")
        << QStringList{QStringLiteral("多肉植物组合盆栽室内绿植"), QStringLiteral("老桩多肉植物稀有品种"),
                       QStringLiteral("玉露多肉植物水晶桌面"), QStringLiteral("多肉花盆陶瓷透气")}
        << QStringList{QStringLiteral("多肉植物 3"), QStringLiteral("多肉 4"), QStringLiteral("植物 3")};
    QTest::newRow("Latin-led product words")
        << QStringList{QStringLiteral("V领T恤女夏季"), QStringLiteral("polo衫男短袖"), QStringLiteral("3C认证头盔")}
        << QStringList{QStringLiteral("V领 1"), QStringLiteral("polo衫 1"), QStringLiteral("3C认证 1")};
}

void TestRootWords::rulesOnTheSplittersPieces()
{
    QFETCH(QStringList, titles);
    QFETCH(QStringList, rows);
    // The splitter with the product words is used together with the full word rules and the
    // default join rule.
    const WordSplitter &splitter = *m_splitter;
    const RootTable table = buildRootTable(
        titles, [&splitter](const QString &text) { return splitter.split(text); }, wordRules());
    QStringList words;
    for (const Root &root : table.roots) {
        words.append(QStringLiteral("%1 %2").arg(root.word).arg(root.titles));
    }
    // Looks for each expected row with its exact count; other rows in the table do not matter.
    for (const QString &row : rows) {
        QVERIFY2(words.contains(row), qPrintable(row + QStringLiteral(" not in: ") + words.join(u',')));
    }
}

void TestRootWords::splitterKeepsThePiecesAsTheyStand_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("pieces");
    // Only some of the pieces are named in each row. That the rest of the title survives, brackets
    // and spaces included, is checked by the test itself.
    QTest::newRow("Latin words, numbers, brackets")
        << QStringLiteral("小牛电动车NQi 48V【包邮】100%正品")
        << QStringList{QStringLiteral("NQi"), QStringLiteral("100%"), QStringLiteral("电动车")};
    // Looked up half-width, cut as they stand.
    QTest::newRow("full-width Latin letters and digits")
        << QStringLiteral("ＬＥＤ台灯２０２４新款护眼")
        << QStringList{QStringLiteral("ＬＥＤ"), QStringLiteral("台灯"), QStringLiteral("２０２４")};
    QTest::newRow("full-width sign") << QStringLiteral("１００％纯棉Ｔ恤")
                                     << QStringList{QStringLiteral("纯棉"), QStringLiteral("Ｔ恤")};
    QTest::newRow("emoji") << QStringLiteral("🔥爆款🔥连衣裙") << QStringList{QStringLiteral("连衣裙")};
    // The model glued 伞女, 线女, 中班大班 and 风日系.
    QTest::newRow("男 and 女 stay out of unknown words")
        << QStringLiteral("便携口袋伞女防晒体位线女健身垫")
        << QStringList{QStringLiteral("伞"), QStringLiteral("女"), QStringLiteral("线")};
    // 女性 is a word as well, but taking it would leave 感 alone in 女性感; 女 and 性感 are wanted. In 女孩
    // the same character must stay with its word.
    QTest::newRow("女 of a word before a character that makes a word with its other one stays alone")
        << QStringLiteral("睡衣女性感薄款冰丝儿童女孩")
        << QStringList{QStringLiteral("女"), QStringLiteral("性感"), QStringLiteral("女孩")};
    QTest::newRow("known words stay whole among single characters")
        << QStringLiteral("恐龙宝宝背包小班中班大班帆布书包ins风日系简约")
        << QStringList{QStringLiteral("中班"), QStringLiteral("大班"), QStringLiteral("日系")};
}

void TestRootWords::splitterKeepsThePiecesAsTheyStand()
{
    QFETCH(QString, title);
    QFETCH(QStringList, pieces);
    const QStringList split = m_splitter->split(title);
    // The pieces joined together must give back the title character by character: the splitter may
    // drop, fold or reorder nothing, even where it looked words up in another form.
    QCOMPARE(split.join(QString()), title);
    for (const QString &piece : pieces) {
        QVERIFY2(split.contains(piece), qPrintable(split.join(u'/')));
    }
    // A cut through the middle of an encoded character, such as an emoji, would show as the
    // replacement character once the piece is decoded.
    for (const QString &piece : split) {
        QVERIFY2(!piece.contains(QChar::ReplacementCharacter), qPrintable(split.join(u'/')));
    }
}

// Runs without a display but with an application object. The moc file included below is needed
// because the class is declared in this source file.
QTEST_GUILESS_MAIN(TestRootWords)
#include "tst_rootwords.moc"
