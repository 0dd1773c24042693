// Without a browser it can drive (chromium removed, too old, or one that will not start, as during
// an upgrade of the package) the window says why in the status bar, a search that waits for the
// browser ends at once instead of after its time limit, and each "查询" tries again.
#include "testsupport.h"

#include <QTemporaryDir>

#include <csignal>

class TestNoBrowser : public SearchTestCase
{
    Q_OBJECT

private slots:
    void saysWhyAndEndsTheSearch_data();
    void saysWhyAndEndsTheSearch();
};

void TestNoBrowser::saysWhyAndEndsTheSearch_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("text");
    QTest::newRow("missing") << QByteArray() << QStringLiteral("未找到 Chromium 浏览器，请安装 chromium 软件包");
    QTest::newRow("too old") << QByteArray("echo 'Chromium 100.0.4896.60 built on Debian'\n")
                             << QStringLiteral("Chromium 浏览器版本过旧（100），请升级到 120 或更新的版本");
    QTest::newRow("will not start") << QByteArray("[ \"$1\" = --version ] && echo 'Chromium 156.0.7000.1'\nexit 1\n")
                                    << QStringLiteral("Chromium 浏览器无法启动");
}

void TestNoBrowser::saysWhyAndEndsTheSearch()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, text);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString program = folder.filePath(QStringLiteral("chromium"));
    if (!script.isEmpty()) {
        QFile file(program);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + script);
        file.close();
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    server().setPage("/search", "<a href='//item.taobao.com/item.htm?id=1'>宝贝一</a>");

    // The browser the window started goes, and the one in its place is not to be had.
    ChromiumBrowser &browser = *window().browser;
    KORVELA_WAIT(browser.isReady());
    browser.process().setProgram(program);
    QCOMPARE(::kill(pid_t(browser.process().processId()), SIGKILL), 0);
    KORVELA_WAIT_COMPARE(window().activity(), text);

    // A search asks for the browser again, and ends as soon as it cannot be had.
    window().search(QStringLiteral("枸杞"));
    KORVELA_WAIT(!window().session->Busy());
    QCOMPARE(window().activity(), text);
    QVERIFY(window().memo->isEmpty());
    QVERIFY(!window().form->findChild<QPushButton *>(QStringLiteral("stopPushButton"))->isEnabled());
    QVERIFY(!server().requests().contains("/search"));
}

KORVELA_TEST_MAIN(TestNoBrowser)
#include "tst_nobrowser.moc"
