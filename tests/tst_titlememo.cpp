// The title list: logical lines, the change notice, the duplicate search, the scroll.
#include "titlememo.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

class TestTitleMemo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void clearRaisesNoNotice();
    void appendRaisesNoticeWithLineInPlace();
    void lines_data();
    void lines();
    void wrappedTitleIsOneLine();
    void findLineIgnoresOnlyLetterCase_data();
    void findLineIgnoresOnlyLetterCase();
    void findLineSeesUserEdits();
    void scrollToTopKeepsCaret();
    void inputFollowsAppendedLines();

private:
    TitleMemo *m_memo = nullptr;
};

void TestTitleMemo::init()
{
    m_memo = new TitleMemo;
    m_memo->resize(583, 401);
}

void TestTitleMemo::cleanup()
{
    delete m_memo;
    m_memo = nullptr;
}

void TestTitleMemo::clearRaisesNoNotice()
{
    m_memo->appendLine(QStringLiteral("Goji berries 500 g"));
    QSignalSpy notices(m_memo, &TitleMemo::changed);
    m_memo->clear();
    QCOMPARE(notices.size(), 0);
    QVERIFY(m_memo->isEmpty());
    QCOMPARE(m_memo->lineCount(), 0);
    QCOMPARE(m_memo->findLine(QStringLiteral("Goji berries 500 g")), -1);
}

void TestTitleMemo::appendRaisesNoticeWithLineInPlace()
{
    QStringList seen;
    connect(m_memo, &TitleMemo::changed, this, [&] {
        seen.append(QString::number(m_memo->lineCount()) + u':' + m_memo->lines().constLast() + u':' +
                    QString::number(m_memo->findLine(m_memo->lines().constLast())));
    });
    m_memo->appendLine(QStringLiteral("first title line"));
    m_memo->appendLine(QStringLiteral("second title line"));
    QCOMPARE(seen, (QStringList{QStringLiteral("1:first title line:0"), QStringLiteral("2:second title line:1")}));
    QCOMPARE(m_memo->textCursor().position(), m_memo->document()->characterCount() - 1);
}

void TestTitleMemo::lines_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("linesAfterAppend");

    QTest::newRow("empty") << QString() << QStringList{QStringLiteral("new")};
    QTest::newRow("one line") << QStringLiteral("a") << QStringList{QStringLiteral("a"), QStringLiteral("new")};
    QTest::newRow("final break") << QStringLiteral("a\n") << QStringList{QStringLiteral("a"), QStringLiteral("new")};
    QTest::newRow("empty line inside") << QStringLiteral("a\n\nb")
                                       << QStringList{QStringLiteral("a"), QString(), QStringLiteral("b"),
                                                      QStringLiteral("new")};
}

void TestTitleMemo::lines()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, linesAfterAppend);
    m_memo->setPlainText(typed);
    QCOMPARE(m_memo->lineCount(), linesAfterAppend.size() - 1);
    m_memo->appendLine(QStringLiteral("new"));
    QCOMPARE(m_memo->lines(), linesAfterAppend);
    QCOMPARE(m_memo->lineCount(), linesAfterAppend.size());
}

void TestTitleMemo::wrappedTitleIsOneLine()
{
    m_memo->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_memo));
    const QString title = QString(300, u'枸');
    m_memo->appendLine(title);
    m_memo->appendLine(QStringLiteral("short title after"));
    QCOMPARE(m_memo->lines().size(), 2);

    const QTextBlock first = m_memo->document()->firstBlock();
    QVERIFY2(first.layout()->lineCount() > 1, "the title should wrap on screen");
    QCOMPARE(m_memo->lineCount(), 2);
    QCOMPARE(m_memo->findLine(title), 0);
    QCOMPARE(m_memo->findLine(title.left(299)), -1);
}

void TestTitleMemo::findLineIgnoresOnlyLetterCase_data()
{
    QTest::addColumn<QString>("probe");
    QTest::addColumn<int>("index");

    QTest::newRow("exact") << QStringLiteral("Goji Berries 500 g") << 1;
    QTest::newRow("other case") << QStringLiteral("GOJI BERRIES 500 G") << 1;
    QTest::newRow("greek case") << QStringLiteral("ΣΟΦΙΑ tea leaves 1kg") << 0;
    QTest::newRow("prefix") << QStringLiteral("Goji Berries 500") << -1;
    QTest::newRow("trailing blank") << QStringLiteral("Goji Berries 500 g ") << -1;
    QTest::newRow("full width letters") << QStringLiteral("Ｇoji Berries 500 g") << -1;
}

void TestTitleMemo::findLineIgnoresOnlyLetterCase()
{
    QFETCH(QString, probe);
    QFETCH(int, index);
    m_memo->appendLine(QStringLiteral("σοφια tea leaves 1kg"));
    m_memo->appendLine(QStringLiteral("Goji Berries 500 g"));
    m_memo->appendLine(QStringLiteral("goji berries 500 g")); // a second line that differs in case only
    QCOMPARE(m_memo->findLine(probe), index);
}

void TestTitleMemo::findLineSeesUserEdits()
{
    m_memo->appendLine(QStringLiteral("Goji berries 500 g"));
    m_memo->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_memo));
    m_memo->setFocus();
    m_memo->moveCursor(QTextCursor::End);
    QSignalSpy notices(m_memo, &TitleMemo::changed);
    QTest::keyClick(m_memo, Qt::Key_Return);
    QTest::keyClicks(m_memo, QStringLiteral("Typed Title Of Mine"));
    QVERIFY(notices.size() > 0);
    QCOMPARE(m_memo->findLine(QStringLiteral("typed title of mine")), 1);

    // The user removes the first line; the search must not remember it.
    m_memo->moveCursor(QTextCursor::Start);
    m_memo->moveCursor(QTextCursor::Down, QTextCursor::KeepAnchor);
    QTest::keyClick(m_memo, Qt::Key_Delete);
    QCOMPARE(m_memo->findLine(QStringLiteral("Goji berries 500 g")), -1);
    QCOMPARE(m_memo->findLine(QStringLiteral("typed title of mine")), 0);
}

void TestTitleMemo::scrollToTopKeepsCaret()
{
    m_memo->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_memo));
    for (int i = 0; i < 200; ++i) {
        m_memo->appendLine(QStringLiteral("Goji berries lot %1").arg(i));
    }
    QScrollBar *bar = m_memo->verticalScrollBar();
    QTRY_VERIFY(bar->value() > 0);
    const int caret = m_memo->textCursor().position();
    m_memo->scrollToTop();
    QCOMPARE(bar->value(), 0);
    QCOMPARE(m_memo->textCursor().position(), caret);
}

void TestTitleMemo::inputFollowsAppendedLines()
{
    m_memo->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_memo));
    m_memo->setFocus();
    m_memo->appendLine(QStringLiteral("first title line"));
    m_memo->appendLine(QStringLiteral("second title line"));
    // Typed at once, before any batch could go in on its own: the keys land after the appended lines.
    QTest::keyClicks(m_memo, QStringLiteral(" (typed)"));
    QCOMPARE(m_memo->lines(),
             (QStringList{QStringLiteral("first title line"), QStringLiteral("second title line (typed)")}));
    QCOMPARE(m_memo->findLine(QStringLiteral("second title line (typed)")), 1);
    QCOMPARE(m_memo->findLine(QStringLiteral("second title line")), -1);
}

QTEST_MAIN(TestTitleMemo)
#include "tst_titlememo.moc"
