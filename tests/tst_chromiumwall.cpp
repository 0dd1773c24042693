// The wall in the user's own browser window, on the installed chromium under a display of the
// test's own: while the search says the page is shown, it is in a visible window with the
// search's cookies; back hidden, the search goes on headless from where the window went, with
// the window's cookies and the profile's storage. The user's close of the window is told as such,
// and a window the page opens there never leaves. Nothing is left under HOME.
#include "cdppipe.h"
#include "chromiumbrowser.h"
#include "emptyhome.h"
#include "loopbackserver.h"
#include "testsupport.h"

#include <QApplication>
#include <QSignalSpy>
#include <QStandardPaths>

#include <csignal>

namespace {
class Recorder final : public PageEvents
{
public:
    QStringList lines;
    void loadStarted(const LoadStart &start) override
    {
        lines.append(QStringLiteral("start %1 %2").arg(start.navigation).arg(start.url.path().mid(1)));
    }
    void loadEnded(const LoadEnd &end) override
    {
        lines.append(
            QStringLiteral("end %1 %2 %3")
                .arg(end.navigation)
                .arg(end.outcome == LoadEnd::Outcome::Succeeded ? QStringLiteral("ok") : QStringLiteral("other"))
                .arg(end.url.path().mid(1)));
    }
    void addressChanged(const QUrl &) override {}
    void documentCreated(const QString &) override { lines.append(QStringLiteral("created")); }
    void documentReady(const QString &) override {}
    void linksChanged(const QString &) override {}
    void linksRead(quint64, const std::optional<LinkSnapshot> &) override {}
    void errorPageShown(const QUrl &) override {}
    void verificationFrameSeen(const QUrl &) override {}
    void rendererGone() override { lines.append(QStringLiteral("gone")); }
    void newWindowRefused(const QUrl &) override { lines.append(QStringLiteral("window refused")); }
};

class CookieNames final : public CookieEvents
{
public:
    QStringList added;
    void cookieAdded(const QNetworkCookie &cookie) override { added.append(QString::fromUtf8(cookie.name())); }
    void cookieRemoved(const QNetworkCookie &) override {}
};
} // namespace

class TestChromiumWall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void passedWallCarriesCookiesAndStorage();
    void loginJustMadeInTheWindowIsTold();
    void queryGivenAsTheWindowCloses();
    void windowClosedByTheUser();
    void windowCrashed();
    void popupFromTheWallNeverLeaves();

private:
    // Runs script in the page itself and waits for its value.
    // A gesture's script runs as the user's click would.
    QVariant run(const QString &script, bool gesture = false);
    bool isHeadless() const { return m_browser->process().arguments().contains(QStringLiteral("--headless")); }
    void showWall();

    std::unique_ptr<OwnDisplay> m_display;
    std::unique_ptr<LoopbackServer> m_server;
    std::unique_ptr<ChromiumBrowser> m_browser;
    Recorder m_recorder;
};

void TestChromiumWall::initTestCase()
{
    if (ChromiumProcess::findProgram().isEmpty()) {
        QSKIP("chromium is not installed here");
    }
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        QSKIP("Xvfb is not installed here");
    }
    // A display of our own, for the window.
    m_display = std::make_unique<OwnDisplay>();
    QVERIFY2(m_display->isRunning(), "Xvfb gave no display");
}

void TestChromiumWall::cleanupTestCase()
{
    m_display.reset();
}

void TestChromiumWall::init()
{
    m_server = std::make_unique<LoopbackServer>();
    m_server->setPage("/wall", R"(<!DOCTYPE html><html><body><p>请登录</p></body></html>)");
    m_server->setPage("/results", R"(<!DOCTYPE html><html><body><a href="item.htm?id=1">宝贝</a></body></html>)");
    m_server->setPage("/popup", "<p>never</p>");
    m_recorder.lines.clear();
    m_browser = std::make_unique<ChromiumBrowser>();
    m_browser->setEvents(&m_recorder);
    m_browser->setWallWindow(QSize(800, 600), QSize(1280, 1024));
    m_browser->start();
    QVERIFY(waitUntil([&] { return m_browser->isReady(); }));
}

void TestChromiumWall::cleanup()
{
    if (m_browser) {
        m_browser->setEvents(nullptr);
    }
    m_browser.reset();
    m_server.reset();
}

QVariant TestChromiumWall::run(const QString &script, bool gesture)
{
    QVariant value;
    bool answered = false;
    m_browser->process().pipe()->send(
        QStringLiteral("Runtime.evaluate"),
        {{QStringLiteral("expression"), script},
         {QStringLiteral("returnByValue"), true},
         {QStringLiteral("userGesture"), gesture}},
        m_browser->pageSession(), [&](const CdpReply &reply) {
            value = reply.result.value(QStringLiteral("result")).toObject().value(QStringLiteral("value")).toVariant();
            answered = true;
        });
    waitUntil([&] { return answered; });
    return value;
}

// The search's page stands on a wall: the page is shown, in a window of the browser's own.
void TestChromiumWall::showWall()
{
    m_browser->open(1, QString::fromLatin1(m_server->baseUrl() + "/wall"));
    KORVELA_WAIT(m_recorder.lines.contains(QStringLiteral("end 1 ok wall")));
    run(QStringLiteral("document.cookie = 'search=1; path=/'; 1"));
    const int before = int(m_recorder.lines.size());
    m_browser->setPageShown(true);
    KORVELA_WAIT(m_browser->isPageWindowShown());
    QVERIFY(!isHeadless());
    // The window opens at the wall with the search's cookies: the same page again, not a load of
    // the search's.
    KORVELA_WAIT(m_recorder.lines.mid(before).contains(QStringLiteral("created")));
    QCOMPARE(run(QStringLiteral("document.cookie")).toString(), QStringLiteral("search=1"));
    QVERIFY(!m_recorder.lines.mid(before).join(u' ').contains(QStringLiteral("start")));
}

void TestChromiumWall::passedWallCarriesCookiesAndStorage()
{
    showWall();
    // The user's work there: a login that sets a cookie and the page's storage, then the results.
    run(QStringLiteral("document.cookie = 'login=ok; path=/'; localStorage.setItem('seen', 'wall');"
                       " location.href = '/results'; 1"));
    KORVELA_WAIT(m_recorder.lines.contains(QStringLiteral("end 0 ok results")));
    m_server->clearRequests();

    const int before = int(m_recorder.lines.size());
    m_browser->setPageShown(false);
    // Headless again, at the page the wall led to, with what the window kept: the same page for
    // the search, whose reading of it goes on.
    KORVELA_WAIT(m_browser->isReady() && isHeadless() && m_server->requests().contains("/results"));
    KORVELA_WAIT(m_recorder.lines.mid(before).contains(QStringLiteral("created")));
    QVERIFY(!m_recorder.lines.mid(before).join(u' ').contains(QStringLiteral("start")));
    const QByteArray cookies = m_server->fullRequests().constFirst().header("Cookie");
    QVERIFY2(cookies.contains("login=ok") && cookies.contains("search=1"), cookies.constData());
    QCOMPARE(run(QStringLiteral("localStorage.getItem('seen')")).toString(), QStringLiteral("wall"));
    QVERIFY(!m_recorder.lines.contains(QStringLiteral("gone")));
}

// A cookie the window's page sets just before the pass, after the jar's last timed reading, is
// told all the same: the keeper would otherwise never see the login.
void TestChromiumWall::loginJustMadeInTheWindowIsTold()
{
    showWall();
    CookieNames names;
    m_browser->setCookieEvents(&names);
    run(QStringLiteral("document.cookie = 'login=ok; path=/'; 1"));
    m_browser->setPageShown(false);
    KORVELA_WAIT(names.added.contains(QStringLiteral("login")));
    m_browser->setCookieEvents(nullptr);
}

// A query given as the window closes (the next page of a search whose wall was passed) waits for
// the headless browser, and loads there.
void TestChromiumWall::queryGivenAsTheWindowCloses()
{
    showWall();
    m_browser->setPageShown(false);
    m_browser->open(2, QString::fromLatin1(m_server->baseUrl() + "/results"));
    KORVELA_WAIT(m_recorder.lines.contains(QStringLiteral("end 2 ok results")));
    QVERIFY(isHeadless());
    QCOMPARE(m_recorder.lines.filter(QStringLiteral("start 2")).size(), 1);
}

// The user's close of the window ends that browser: told as the wall closed, not as a page gone;
// the next search has a headless browser.
void TestChromiumWall::windowClosedByTheUser()
{
    showWall();
    QSignalSpy closed(m_browser.get(), &ChromiumBrowser::wallClosed);
    // The window's close ends a browser with one window, as the user's click on its close button does.
    m_browser->process().pipe()->send(QStringLiteral("Browser.close"));
    KORVELA_WAIT(closed.size() == 1);
    QVERIFY(!m_recorder.lines.contains(QStringLiteral("gone")));
    m_browser->open(2, QString::fromLatin1(m_server->baseUrl() + "/results"));
    KORVELA_WAIT(m_recorder.lines.contains(QStringLiteral("end 2 ok results")));
    QVERIFY(isHeadless());
}

// A crash of the window's browser is no close of the user's: the page is gone for the search.
void TestChromiumWall::windowCrashed()
{
    showWall();
    QSignalSpy closed(m_browser.get(), &ChromiumBrowser::wallClosed);
    QCOMPARE(::kill(pid_t(m_browser->process().processId()), SIGKILL), 0);
    KORVELA_WAIT(m_recorder.lines.contains(QStringLiteral("gone")));
    QCOMPARE(closed.size(), 0);
    m_browser->open(2, QString::fromLatin1(m_server->baseUrl() + "/results"));
    KORVELA_WAIT(m_recorder.lines.contains(QStringLiteral("end 2 ok results")));
    QVERIFY(isHeadless());
}

void TestChromiumWall::popupFromTheWallNeverLeaves()
{
    showWall();
    // As the user's click: without one the browser's own blocker keeps the window from opening.
    run(QStringLiteral("window.open('/popup', 'popup'); 1"), true);
    KORVELA_WAIT(m_recorder.lines.contains(QStringLiteral("window refused")));
    QTest::qWait(500);
    QVERIFY(!m_server->requests().contains("/popup"));
}

int main(int argc, char *argv[])
{
    // The window's browser too leaves nothing under HOME.
    return EmptyHome::run([&](const QString &) {
        QApplication app(argc, argv);
        TestChromiumWall test;
        return QTest::qExec(&test, argc, argv);
    });
}
#include "tst_chromiumwall.moc"
