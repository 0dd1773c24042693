// The word graph's cut on a small dictionary whose frequencies and model say what must come out,
// and on jieba's own dictionary with the category words.
#include "wordlists.h"
#include "wordsplitter.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestWordSplitter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cut_data();
    void cut();
    void categoryWords_data();
    void categoryWords();
    void noDictionaryIsNoSplitter();
    void dictionaryLines_data();
    void dictionaryLines();

private:
    std::unique_ptr<WordSplitter> m_small;
    std::unique_ptr<WordSplitter> m_stock;
};

void TestWordSplitter::initTestCase()
{
    m_small = WordSplitter::load(QStringLiteral(KORVELA_TEST_DATA "/dictionary"), {QStringLiteral("命起")});
    QVERIFY(m_small);
    QCOMPARE(m_small->wordCount(), 14);
    m_stock = WordSplitter::load(WordSplitter::defaultDictionaryDir(), productWords());
    QVERIFY2(m_stock, "python3-jieba's dictionary is not installed");
}

void TestWordSplitter::cut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("pieces");
    const auto pieces = [](const char *joined) { return QString::fromUtf8(joined).split(u'/'); };
    // 研究·生命·起源 (500·400·100) is more probable than 研究生·命·起源 (300·50·100).
    QTest::newRow("the most probable path") << QStringLiteral("研究生命起源") << pieces("研究/生命/起源");
    QTest::newRow("the longer word where it is the more probable") << QStringLiteral("研究生") << pieces("研究生");
    // The model reads 甲 as a word's beginning, 乙 its middle, 丙 its end, 丁 a word alone.
    QTest::newRow("characters no word holds, cut by the model")
        << QStringLiteral("甲乙丙丁研究") << pieces("甲乙丙/丁/研究");
    QTest::newRow("an added word beats its own pieces") << QStringLiteral("命起") << pieces("命起");
    QTest::newRow("an added word does not tear the words around it")
        << QStringLiteral("生命起源") << pieces("生命/起源");
    QTest::newRow("Latin letters and numbers whole, kept punctuation inside")
        << QStringLiteral("iPhone15研究100%起源3-4") << pieces("iPhone15/研究/100%/起源/3-4");
    QTest::newRow("a word that begins in Latin letters") << QStringLiteral("研究T恤") << pieces("研究/T恤");
    QTest::newRow("full-width forms looked up half-width, cut as they stand")
        << QStringLiteral("Ｔ恤１００％研究") << pieces("Ｔ恤/１００％/研究");
    // The model would make 斤装 one word; after a number, 斤 is the number's.
    QTest::newRow("a unit after a number stands apart") << QStringLiteral("5斤装") << pieces("5/斤/装");
    QTest::newRow("the same characters without the number") << QStringLiteral("斤装") << pieces("斤装");
    QTest::newRow("punctuation, spaces and emoji are pieces of their own")
        << QStringLiteral("【研究】 🔥生命") << pieces("【/研究/】/ /🔥/生命");
}

void TestWordSplitter::cut()
{
    QFETCH(QString, text);
    QFETCH(QStringList, pieces);
    QCOMPARE(m_small->split(text), pieces);
}

// Words the dictionary lacks or takes across a boundary, as the category words make them.
void TestWordSplitter::categoryWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    const auto words = [](const char *joined) { return QString::fromUtf8(joined).split(u'/'); };
    QTest::newRow("head nouns") << QStringLiteral("拉拉裤整理箱猫爬架大包围") << words("拉拉裤/整理箱/猫爬架/大包围");
    QTest::newRow("a brand's series, not 好奇心") << QStringLiteral("好奇心钻装纸尿裤") << words("好奇/心钻装/纸尿裤");
    QTest::newRow("防暴雨, not 防暴") << QStringLiteral("帐篷防暴雨加厚") << words("帐篷/防暴雨/加厚");
    QTest::newRow("李子柒, not 李子") << QStringLiteral("李子柒螺蛳粉") << words("李子柒/螺蛳粉");
    // 学生 is listed too: a listed word outweighs its listed parts.
    QTest::newRow("a listed word over its listed part") << QStringLiteral("干皮学生党女") << words("干皮/学生党/女");
    // 机电 is a word of general text, 耳机 a word of the trade.
    QTest::newRow("the trade's word over the general one")
        << QStringLiteral("头戴式耳机电竞") << words("头戴式/耳机/电竞");
}

void TestWordSplitter::categoryWords()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    QCOMPARE(m_stock->split(text), words);
}

void TestWordSplitter::noDictionaryIsNoSplitter()
{
    QVERIFY(!WordSplitter::load(QStringLiteral("/nonexistent/dictionary"), productWords()));
}

void TestWordSplitter::dictionaryLines_data()
{
    // Lines added to the small dictionary: the words it then holds, and the lines it leaves out.
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<int>("words");
    QTest::addColumn<int>("skipped");
    QTest::newRow("a sound line") << QByteArray("生源 20 n\n") << 14 << 0;
    QTest::newRow("a fraction") << QByteArray("生源 0.5 n\n") << 14 << 0;
    QTest::newRow("nan") << QByteArray("生源 nan n\n") << 13 << 1;
    QTest::newRow("NaN") << QByteArray("生源 NaN n\n") << 13 << 1;
    QTest::newRow("inf") << QByteArray("生源 inf n\n") << 13 << 1;
    QTest::newRow("-inf") << QByteArray("生源 -inf n\n") << 13 << 1;
    QTest::newRow("beyond a double") << QByteArray("生源 1e999 n\n") << 13 << 1;
    QTest::newRow("zero") << QByteArray("生源 0 n\n") << 13 << 1;
    QTest::newRow("negative") << QByteArray("生源 -5 n\n") << 13 << 1;
    QTest::newRow("no number") << QByteArray("生源 many n\n") << 13 << 1;
    QTest::newRow("no frequency") << QByteArray("生源\n") << 13 << 1;
    QTest::newRow("blank lines are no lines") << QByteArray("\n  \n") << 13 << 0;
    QTest::newRow("each counted") << QByteArray("生源 nan n\n命起 inf n\n起源地 3 n\n") << 14 << 2;
}

// One bad frequency in the total would change every split.
void TestWordSplitter::dictionaryLines()
{
    QFETCH(QByteArray, lines);
    QFETCH(int, words);
    QFETCH(int, skipped);
    QTemporaryDir dir;
    QFile small(QStringLiteral(KORVELA_TEST_DATA "/dictionary/dict.txt"));
    QVERIFY(small.open(QIODevice::ReadOnly));
    QFile dictionary(dir.filePath(QStringLiteral("dict.txt")));
    QVERIFY(dictionary.open(QIODevice::WriteOnly));
    QVERIFY(dictionary.write(small.readAll() + lines) > 0);
    dictionary.close();
    if (skipped > 0) {
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("dict\\.txt: %1 lines without a finite positive "
                                                               "frequency skipped$")
                                                    .arg(skipped)));
    } else {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    }
    const std::unique_ptr<WordSplitter> splitter = WordSplitter::load(dir.path(), {});
    QVERIFY(splitter);
    QCOMPARE(splitter->split(QStringLiteral("研究生命起源")),
             (QStringList{QStringLiteral("研究"), QStringLiteral("生命"), QStringLiteral("起源")}));
    QCOMPARE(splitter->wordCount(), words);
}

QTEST_GUILESS_MAIN(TestWordSplitter)
#include "tst_wordsplitter.moc"
