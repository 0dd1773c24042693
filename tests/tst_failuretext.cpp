// The text of the failure report.
#include "failuretext.h"

#include <QTest>

// Each row of the table gives a message and the report text expected from it. A stop is added
// after a letter, while a message already ending in punctuation comes back unchanged.
class TestFailureText : public QObject
{
    Q_OBJECT

private slots:
    void failureReportText_data();
    void failureReportText();
};

void TestFailureText::failureReportText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");

    QTest::newRow("letter gets a stop") << QStringLiteral("no document") << QStringLiteral("no document.");
    QTest::newRow("stop kept") << QStringLiteral("failed.") << QStringLiteral("failed.");
    QTest::newRow("before stop") << QStringLiteral("failed!") << QStringLiteral("failed!");
    QTest::newRow("Chinese") << QStringLiteral("失败") << QStringLiteral("失败.");
    // Empty stays empty, with no lone stop.
    QTest::newRow("empty") << QString() << QString();
}

void TestFailureText::failureReportText()
{
    QFETCH(QString, message);
    QFETCH(QString, text);
    // The leading :: is needed: inside the class the bare name finds the slot, which takes no
    // argument.
    QCOMPARE(::failureReportText(message), text);
}

QTEST_GUILESS_MAIN(TestFailureText)
#include "tst_failuretext.moc"
