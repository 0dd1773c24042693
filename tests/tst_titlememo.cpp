// The title list: logical lines, each ended by a break, the change notice, the duplicate search,
// the scroll, and batched appends that no caller can see half done.
#include "titlememo.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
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
    void appendsAfterText_data();
    void appendsAfterText();
    void typingAfterAppendsStartsALine();
    void wrappedTitleIsOneLine();
    void findLineIgnoresOnlyLetterCase_data();
    void findLineIgnoresOnlyLetterCase();
    void findLineSeesUserEdits();
    void scrollToTopKeepsCaret();

private:
    // The text edit the user types into.
    QPlainTextEdit *editor() const { return m_memo->findChild<QPlainTextEdit *>(); }
    void showAndFocus();
    // Types text as the user would, a line break as the Return key.
    void type(const QString &text);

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

void TestTitleMemo::showAndFocus()
{
    m_memo->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_memo));
    m_memo->setFocus();
}

void TestTitleMemo::type(const QString &text)
{
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            QTest::keyClick(editor(), Qt::Key_Return);
        }
        QTest::keyClicks(editor(), lines.at(i));
    }
}

void TestTitleMemo::clearRaisesNoNotice()
{
    m_memo->appendLine(QStringLiteral("Goji berries 500 g"));
    QSignalSpy notices(m_memo, &TitleMemo::changed);
    m_memo->clear();
    QCOMPARE(notices.size(), 0);
    QVERIFY(m_memo->isEmpty());
    QCOMPARE(m_memo->text(), QString());
    QCOMPARE(m_memo->lineCount(), 0);
    QCOMPARE(m_memo->findLine(QStringLiteral("Goji berries 500 g")), -1);
}

void TestTitleMemo::appendRaisesNoticeWithLineInPlace()
{
    // Whatever the notice's handler reads, the new line is there: count, search and text alike.
    QStringList seen;
    QSignalSpy edits(m_memo, &TitleMemo::edited);
    connect(m_memo, &TitleMemo::changed, this, [&] {
        seen.append(QString::number(m_memo->lineCount()) + u':' +
                    QString::number(m_memo->findLine(QStringLiteral("second title line"))) + u':' + m_memo->text());
    });
    m_memo->appendLine(QStringLiteral("first title line"));
    m_memo->appendLine(QStringLiteral("second title line"));
    QCOMPARE(seen, (QStringList{QStringLiteral("1:-1:first title line\n"),
                                QStringLiteral("2:1:first title line\nsecond title line\n")}));
    QCOMPARE(m_memo->caretPosition(), int(m_memo->text().size()));
    // Appends are no edits of the user's, also once their batch reaches the text.
    QTest::qWait(100);
    QCOMPARE(edits.size(), 0);
}

void TestTitleMemo::appendsAfterText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("textAfterAppends");
    QTest::addColumn<int>("linesAfterAppends");

    QTest::newRow("empty") << QString() << QStringLiteral("new 1\nnew 2\n") << 2;
    // A line the user left unended gets the break before the new line instead.
    QTest::newRow("unended line") << QStringLiteral("a") << QStringLiteral("a\nnew 1\nnew 2") << 3;
    QTest::newRow("final break") << QStringLiteral("a\n") << QStringLiteral("a\nnew 1\nnew 2\n") << 3;
    QTest::newRow("empty line inside") << QStringLiteral("a\n\nb") << QStringLiteral("a\n\nb\nnew 1\nnew 2") << 5;
}

void TestTitleMemo::appendsAfterText()
{
    QFETCH(QString, typed);
    QFETCH(QString, textAfterAppends);
    QFETCH(int, linesAfterAppends);
    showAndFocus();
    type(typed);

    m_memo->appendLine(QStringLiteral("new 1"));
    m_memo->appendLine(QStringLiteral("new 2"));

    QCOMPARE(m_memo->lineCount(), linesAfterAppends);
    QCOMPARE(m_memo->text(), textAfterAppends);
    QCOMPARE(m_memo->lines().size(), linesAfterAppends);
    QCOMPARE(m_memo->lines().constLast(), QStringLiteral("new 2"));
}

void TestTitleMemo::typingAfterAppendsStartsALine()
{
    showAndFocus();
    m_memo->appendLine(QStringLiteral("first title line"));
    m_memo->appendLine(QStringLiteral("second title line"));
    m_memo->scrollToTop();
    // Typed at once, before any batch could go in on its own: the keys land after the appended
    // lines, on a line of their own.
    type(QStringLiteral("typed"));
    QCOMPARE(m_memo->lines(), (QStringList{QStringLiteral("first title line"), QStringLiteral("second title line"),
                                           QStringLiteral("typed")}));
    QCOMPARE(m_memo->findLine(QStringLiteral("second title line")), 1);
    QCOMPARE(m_memo->findLine(QStringLiteral("TYPED")), 2);
}

void TestTitleMemo::wrappedTitleIsOneLine()
{
    showAndFocus();
    const QString title = QString(300, u'枸');
    m_memo->appendLine(title);
    m_memo->appendLine(QStringLiteral("short title after"));
    QCOMPARE(m_memo->lines().size(), 2);

    const QTextBlock first = editor()->document()->firstBlock();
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
    QTest::newRow("the empty line after the last break") << QString() << -1;
}

void TestTitleMemo::findLineIgnoresOnlyLetterCase()
{
    QFETCH(QString, probe);
    QFETCH(int, index);
    m_memo->appendLine(QStringLiteral("σοφια tea leaves 1kg"));
    m_memo->appendLine(QStringLiteral("Goji Berries 500 g"));
    m_memo->appendLine(QStringLiteral("goji berries 500 g")); // a second line that differs in case only
    QCOMPARE(m_memo->findLine(probe), index);
    m_memo->text(); // the batch goes in; the index must not change with it
    QCOMPARE(m_memo->findLine(probe), index);
}

void TestTitleMemo::findLineSeesUserEdits()
{
    m_memo->appendLine(QStringLiteral("Goji berries 500 g"));
    showAndFocus();
    QSignalSpy notices(m_memo, &TitleMemo::changed);
    QSignalSpy edits(m_memo, &TitleMemo::edited);
    type(QStringLiteral("Typed Title Of Mine"));
    QVERIFY(notices.size() > 0);
    QCOMPARE(edits.size(), notices.size());
    QCOMPARE(m_memo->findLine(QStringLiteral("typed title of mine")), 1);

    // The user removes the first line; the search must not remember it.
    editor()->moveCursor(QTextCursor::Start);
    editor()->moveCursor(QTextCursor::Down, QTextCursor::KeepAnchor);
    QTest::keyClick(editor(), Qt::Key_Delete);
    QCOMPARE(m_memo->findLine(QStringLiteral("Goji berries 500 g")), -1);
    QCOMPARE(m_memo->findLine(QStringLiteral("typed title of mine")), 0);
}

void TestTitleMemo::scrollToTopKeepsCaret()
{
    showAndFocus();
    for (int i = 0; i < 200; ++i) {
        m_memo->appendLine(QStringLiteral("Goji berries lot %1").arg(i));
    }
    QScrollBar *bar = editor()->verticalScrollBar();
    QTRY_VERIFY(bar->value() > 0);
    const int caret = m_memo->caretPosition();
    QCOMPARE(caret, int(m_memo->text().size()));
    m_memo->scrollToTop();
    QCOMPARE(bar->value(), 0);
    QCOMPARE(m_memo->caretPosition(), caret);
}

QTEST_MAIN(TestTitleMemo)
#include "tst_titlememo.moc"
