// The query through the real engine against pages served on loopback: the address that reaches
// the server, the activity text, stopping a load, and pages that ask for windows and dialogs.
#include "loopbackserver.h"
#include "startup.h"
#include "testsupport.h"
#include "titlerules.h"

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <memory>

class TestSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void queryAddress_data();
    void queryAddress();
    void activityWhileLoadingAndTypingStops();
    void windowsAndDialogsRefused();
    void hiddenPageNeverShows();

private:
    LoopbackServer *m_server = nullptr;
    std::unique_ptr<SearchWindow> m_window;
};

void TestSearch::initTestCase()
{
    prepareApplication();
}

void TestSearch::init()
{
    m_server = new LoopbackServer(this);
    m_window = std::make_unique<SearchWindow>(m_server->host());
}

void TestSearch::cleanup()
{
    m_window.reset();
    delete m_server;
}

void TestSearch::queryAddress_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QByteArray>("query");

    QTest::newRow("default keyword") << QStringLiteral("枸杞子") << QByteArray("%E6%9E%B8%E6%9D%9E%E5%AD%90");
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("ampersand, hash, plus, percent, blanks")
        << QStringLiteral("C&A #1+2% x") << QByteArray("C%26A%20%231%2B2%25%20x");
}

void TestSearch::queryAddress()
{
    QFETCH(QString, keyword);
    QFETCH(QByteArray, query);
    m_server->setPage("/search", "<html><body>nothing here</body></html>");

    m_window->search(keyword);

    QTRY_VERIFY_WITH_TIMEOUT(!m_server->requests().isEmpty(), LoadTimeoutMs);
    QCOMPARE(m_server->requests().constFirst(),
             "/search?initiative_id=staobaoz_&js=1&style=list&q=" + query + "&stats_click=search_radio_all%3A1");
    QTRY_COMPARE_WITH_TIMEOUT(m_window->activity(), finishedText(), LoadTimeoutMs);
}

void TestSearch::activityWhileLoadingAndTypingStops()
{
    LoopbackServer::Page slow{"<html><body><p>the rest never comes"};
    slow.behaviour = LoopbackServer::Behaviour::Stall;
    m_server->setPage("/search", slow);

    m_window->search(QStringLiteral("tea"));
    // Busy from the query on, before the engine reports the load: a walk ending now must not say "done".
    QVERIFY(m_window->browser->Busy());
    QTRY_COMPARE_WITH_TIMEOUT(m_window->activity(), processingText(), LoadTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_server->requests().size() == 1, LoadTimeoutMs);
    QTest::qWait(300);
    QVERIFY(m_window->browser->Busy());

    m_window->memo->setFocus();
    QTest::keyClicks(m_window->memo, QStringLiteral("x"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->browser->Busy(), LoadTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->activity(), finishedText(), LoadTimeoutMs);
}

void TestSearch::windowsAndDialogsRefused()
{
    m_server->setPage("/search", R"(<html><head><script>
        window.addEventListener('beforeunload', function (e) { e.preventDefault(); e.returnValue = 'stay'; });
        </script></head><body>
        <a id="blank" href="/opened-by-link" target="_blank">a new tab</a>
        <script>
        alert('alert');
        confirm('confirm');
        prompt('prompt');
        window.open('/opened-by-script', 'popup');
        document.getElementById('blank').click();
        </script></body></html>)");
    QSignalSpy newWindows(m_window->browser, &WebBrowser::NewWindow2);
    const QWidgetList before = QApplication::topLevelWidgets();

    m_window->search(QStringLiteral("tea"));
    QTRY_COMPARE_WITH_TIMEOUT(m_window->activity(), finishedText(), LoadTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(newWindows.size(), 2, LoadTimeoutMs);

    QCOMPARE(QApplication::topLevelWidgets(), before);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(!m_server->requests().contains("/opened-by-script"));
    QVERIFY(!m_server->requests().contains("/opened-by-link"));

    // The page's before-unload wish does not keep the next query from leaving it.
    m_window->search(QStringLiteral("tea again"));
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requests().size(), 2, LoadTimeoutMs);
}

void TestSearch::hiddenPageNeverShows()
{
    m_server->setPage("/search", "<html><body style='background: #ff0000; margin: 0'>red</body></html>");
    QVERIFY(QTest::qWaitForWindowExposed(m_window->form));
    m_window->search(QStringLiteral("tea"));
    QTRY_COMPARE_WITH_TIMEOUT(m_window->activity(), finishedText(), LoadTimeoutMs);

    const auto redPixels = [](const QImage &image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                count += image.pixel(x, y) == qRgb(255, 0, 0);
            }
        }
        return count;
    };
    int rendered = 0;
    for (int i = 0; i < 40 && rendered == 0; ++i) {
        QTest::qWait(50);
        rendered = redPixels(m_window->browser->grab().toImage());
    }
    if (rendered == 0) {
        QSKIP("this platform draws no web content, so there is nothing to hide");
    }
    QCOMPARE(redPixels(m_window->form->grab().toImage()), 0);
}

QTEST_MAIN(TestSearch)
#include "tst_search.moc"
