// A login kept at the seller's request, through the real engine and the real window: ticked while
// the seller logs in at the wall (in the browser's own window, the box in the main window's notice),
// the next run of the program begins logged in and meets no wall; "退出登录并清除"
// takes it away again; a switch made during a search holds when the program is closed before its
// end; and each kind of cookie comes back into the engine as it was. The marketplace's hosts are
// mapped to loopback servers, so its cookies are set for its own domain.
#include "chromiumcookies.h"
#include "loginkeeper.h"
#include "rememberloginbox.h"
#include "testsupport.h"
#include "titlerules.h"
#include "todaypages.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QUrlQuery>

namespace {
// The search host and the login host, as the marketplace names them; the engine sends both to
// loopback (see main).
const QByteArray SearchName = "s.taobao.com";
const QByteArray LoginName = "login.taobao.com";

QByteArray nameWithPort(const QByteArray &name, const LoopbackServer &server)
{
    return name + ':' + server.host().section(u':', 1).toLatin1();
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The cookies the browser holds, as its own jar lists them; empty when it did not answer.
QList<QNetworkCookie> cookiesIn(ChromiumBrowser &browser)
{
    QList<QNetworkCookie> cookies;
    CdpPipe *pipe = browser.process().pipe();
    if (!pipe) {
        return cookies;
    }
    bool answered = false;
    pipe->send(QStringLiteral("Storage.getCookies"), {}, {}, [&](const CdpReply &reply) {
        const QJsonArray listed = reply.result.value(QStringLiteral("cookies")).toArray();
        for (const QJsonValue &cookie : listed) {
            cookies.append(ChromiumCookies::cookieOf(cookie.toObject()));
        }
        answered = true;
    });
    waitUntil([&] { return answered; });
    return cookies;
}

// Each in its full text form (expiry to the second, as that form has it), sorted.
QStringList formsOf(const QList<QNetworkCookie> &cookies)
{
    QStringList forms;
    for (const QNetworkCookie &cookie : cookies) {
        forms.append(QString::fromUtf8(cookie.toRawForm(QNetworkCookie::Full)));
    }
    forms.sort();
    return forms;
}

QList<QNetworkCookie> named(const QList<QNetworkCookie> &cookies, const QByteArray &name)
{
    QList<QNetworkCookie> found;
    std::copy_if(cookies.begin(), cookies.end(), std::back_inserter(found),
                 [&](const QNetworkCookie &cookie) { return cookie.name() == name; });
    return found;
}

// A bare browser of the search, started and taking commands.
std::unique_ptr<ChromiumBrowser> startedBrowser()
{
    auto browser = std::make_unique<ChromiumBrowser>();
    browser->start();
    waitUntil([&] { return browser->isReady(); });
    return browser;
}

// Presses "退出登录并清除" on form and answers its one question yes.
void logOutAndClear(QWidget *form)
{
    widgetNamed<QPushButton>(form, "logOutButton")->click();
    QPushButton *confirm = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((confirm = form->findChild<QPushButton *>(QStringLiteral("logOutConfirmPushButton"))) &&
                                 confirm->isVisible(),
                             LoadTimeoutMs);
    confirm->click();
}
} // namespace

class TestLogin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void keptLoginOpensTheNextRun_data();
    void keptLoginOpensTheNextRun();
    void secondProgramRunsOffTheRecord();
    void switchDuringASearchHoldsAtClose_data();
    void switchDuringASearchHoldsAtClose();
    void cookiesComeBackAsTheyWere_data();
    void cookiesComeBackAsTheyWere();

private:
    // One run of the program: a main window searching the marketplace's (mapped) search host.
    std::unique_ptr<SearchWindow> startRun();
    // The search stands on the login wall: the seller logs in there.
    void logInAtTheWall(SearchWindow &run);
    // The site: results for a member, the login page for anyone else, whose left half logs in.
    void serveSite();
    QString loginState(const SearchWindow &run) const
    {
        return widgetNamed<QLabel>(run.form, "loginStateLabel")->text();
    }

    std::unique_ptr<LoopbackServer> m_server;
    std::unique_ptr<LoopbackServer> m_loginServer;
    // The pages that set the cookie table's cookies.
    std::unique_ptr<LoopbackServer> m_cookieServer;
    // Result page 2 never answers: the search runs until the program closes.
    bool m_secondPageStalls = false;
    // As the marketplace does: the site gives a visitor a cookie of its own before any login, and
    // its results page still loads an image once the results show.
    bool m_busySite = false;
};

void TestLogin::initTestCase()
{
    if (ChromiumProcess::findProgram().isEmpty()) {
        QSKIP("chromium is not installed here");
    }
    m_cookieServer = std::make_unique<LoopbackServer>();
}

void TestLogin::init()
{
    m_server = std::make_unique<LoopbackServer>();
    m_loginServer = std::make_unique<LoopbackServer>(nullptr, QHostAddress(QStringLiteral("127.0.0.2")));
    m_secondPageStalls = false;
    m_busySite = false;
    serveSite();
}

std::unique_ptr<SearchWindow> TestLogin::startRun()
{
    return std::make_unique<SearchWindow>(QString::fromLatin1(nameWithPort(SearchName, *m_server)));
}

void TestLogin::serveSite()
{
    const QByteArray search = "http://" + nameWithPort(SearchName, *m_server);
    const QByteArray login = "http://" + nameWithPort(LoginName, *m_loginServer);
    const QByteArray shell = shellPage(100);
    m_server->setHandler("/search", [this, shell, search, login](const LoopbackServer::Request &request) {
        if (m_secondPageStalls && request.target.contains("&page=2")) {
            return LoopbackServer::Page{"", "text/html", 200, LoopbackServer::Behaviour::StallHeaders};
        }
        if (!request.header("Cookie").contains("unb=")) {
            const QByteArray visitor =
                m_busySite ? "Set-Cookie: t=visitor; Domain=.taobao.com; Path=/\r\n" : QByteArray();
            return LoopbackServer::redirect(login + "/member/login.jhtml?redirectURL=" +
                                                QUrl::toPercentEncoding(QString::fromLatin1(search + request.target)),
                                            visitor);
        }
        if (m_busySite) {
            return LoopbackServer::Page{QByteArray(shell).replace("</body>", "<img src=\"/slow.gif\"></body>")};
        }
        return LoopbackServer::Page{shell};
    });
    m_server->setPage("/slow.gif", LoopbackServer::Page{"", "image/gif", 200, LoopbackServer::Behaviour::StallHeaders});
    m_server->setPage("/api/results", LoopbackServer::Page{cardsJson(sampleCards()), "application/json"});
    m_server->setPage("/drawn", LoopbackServer::Page{"", "image/gif", 204});
    // The marketplace's login: a cookie for its whole domain, kept a while.
    m_server->setHandler("/pass-login", [](const LoopbackServer::Request &request) {
        const QUrlQuery query(QUrl(QString::fromLatin1(request.target)));
        const QByteArray to = query.queryItemValue(QStringLiteral("to"), QUrl::FullyDecoded).toLatin1();
        return LoopbackServer::redirect(to,
                                        "Set-Cookie: unb=2200012345; Domain=.taobao.com; Path=/; Max-Age=86400\r\n");
    });
    m_loginServer->setPage("/member/login.jhtml", loginPage(search + "/pass-login"));
}

void TestLogin::logInAtTheWall(SearchWindow &run)
{
    // In the browser's own window, on the login page.
    KORVELA_WAIT(run.browser->isPageWindowShown() &&
                 runInPage(*run.browser, QStringLiteral("!!document.getElementById('pass')")).toBool());
    QVERIFY(widgetNamed<QWidget>(run.form, "wallNotice")->isVisible());
    // Its button logs in; clicked without the user's activation, the page does not ask before it
    // is left (a question the seller would answer in that window).
    runInPage(*run.browser, QStringLiteral("document.getElementById('pass').click(); 1"));
}

void TestLogin::keptLoginOpensTheNextRun_data()
{
    QTest::addColumn<bool>("busySite");
    QTest::newRow("the browser's first cookie") << false;
    // The login comes into a jar that held cookies before the wall, and the results show (the
    // window goes) before the page's load has ended there.
    QTest::newRow("after a visitor's cookie, the page still loading") << true;
}

void TestLogin::keptLoginOpensTheNextRun()
{
    QFETCH(bool, busySite);
    m_busySite = busySite;
    const QString folder = LoginKeeper::defaultFolder();
    QVERIFY(!QFileInfo::exists(folder));
    {
        auto run = startRun();
        QCOMPARE(loginState(*run), QStringLiteral("未登录"));
        run->search(QStringLiteral("枸杞子"));
        KORVELA_WAIT_COMPARE(run->activity(), wallText(WallKind::Login));
        auto *notice = widgetNamed<QWidget>(run->form, "wallNotice");
        KORVELA_WAIT(notice->isVisible());
        // Ticked beside the notice of the wall: the About page's box follows, the disk waits for the end.
        auto *wallBox = widgetNamed<RememberLoginBox>(notice, "wallRememberLoginBox")
                            ->findChild<QCheckBox *>(QStringLiteral("rememberLoginCheckBox"));
        QVERIFY(!wallBox->isChecked());
        wallBox->click();
        QVERIFY(widgetNamed<RememberLoginBox>(run->form, "rememberLoginBox")->isChecked());
        QVERIFY(!QFileInfo::exists(folder));

        logInAtTheWall(*run);

        KORVELA_WAIT(run->activity() == finishedText() && run->memo->lines() == titlesOf(sampleCards()));
        KORVELA_WAIT_COMPARE(loginState(*run), QStringLiteral("已登录"));
        KORVELA_WAIT(QFileInfo(folder + QStringLiteral("/cookies")).size() > 0);
        QVERIFY(run->form->close());
    }

    m_server->clearRequests();
    auto run = startRun();
    // The next run begins logged in, and its search meets no wall.
    KORVELA_WAIT_COMPARE(loginState(*run), QStringLiteral("已登录"));
    QVERIFY(widgetNamed<RememberLoginBox>(run->form, "rememberLoginBox")->isChecked());
    QStringList activities;
    connect(run->session, &SearchSession::wallDetected, run->form, [&] { activities.append(run->activity()); });
    run->search(QStringLiteral("枸杞子"));
    KORVELA_WAIT(run->activity() == finishedText() && run->memo->lines() == titlesOf(sampleCards()));
    QVERIFY(activities.isEmpty());
    QVERIFY(m_server->fullRequests().constFirst().header("Cookie").contains("unb=2200012345"));

    // Logged out and cleared: nothing on disk, and the next search meets the wall again.
    // Asked once, and told what was done.
    widgetNamed<QPushButton>(run->form, "logOutButton")->click();
    QPushButton *confirm = nullptr;
    KORVELA_WAIT((confirm = run->form->findChild<QPushButton *>(QStringLiteral("logOutConfirmPushButton"))) &&
                 confirm->isVisible());
    QVERIFY(QFileInfo::exists(folder));
    confirm->click();
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(run->activity(), QStringLiteral("已退出登录，并已删除本机保存的登录"));
    KORVELA_WAIT_COMPARE(loginState(*run), QStringLiteral("未登录"));
    QVERIFY(!widgetNamed<RememberLoginBox>(run->form, "rememberLoginBox")->isChecked());
    run->search(QStringLiteral("枸杞子"));
    KORVELA_WAIT_COMPARE(run->activity(), wallText(WallKind::Login));
    QVERIFY(!QFileInfo::exists(folder));
}

void TestLogin::secondProgramRunsOffTheRecord()
{
    const QString folder = LoginKeeper::defaultFolder();
    auto first = startRun();
    // Ticked between searches: kept at once.
    widgetNamed<RememberLoginBox>(first->form, "rememberLoginBox")->findChild<QCheckBox *>()->click();
    QVERIFY(QFileInfo::exists(folder));

    auto second = startRun();
    auto *box = widgetNamed<RememberLoginBox>(second->form, "rememberLoginBox");
    QVERIFY(!box->isChecked());
    const QString problem = box->findChild<QLabel *>(QStringLiteral("loginProblemLabel"))->text();
    QVERIFY2(problem.startsWith(QStringLiteral("另一个Korvela")), qPrintable(problem));
    QCOMPARE(second->activity(), problem);
    // Its button logs the second one out: the first one's login and the second one's notice stay.
    logOutAndClear(second->form);
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/cookies")));
    QCOMPARE(box->findChild<QLabel *>(QStringLiteral("loginProblemLabel"))->text(), problem);
    second.reset();

    // The first one's login stays kept; unticked, it is gone.
    QVERIFY(QFileInfo::exists(folder));
    widgetNamed<RememberLoginBox>(first->form, "rememberLoginBox")->findChild<QCheckBox *>()->click();
    QVERIFY(!QFileInfo::exists(folder));
}

void TestLogin::switchDuringASearchHoldsAtClose_data()
{
    QTest::addColumn<bool>("keptBefore");
    QTest::newRow("ticked during the search") << false;
    QTest::newRow("unticked during the search") << true;
}

void TestLogin::switchDuringASearchHoldsAtClose()
{
    QFETCH(bool, keptBefore);
    const QString folder = LoginKeeper::defaultFolder();
    const QString cookies = folder + QStringLiteral("/cookies");
    QVERIFY(!QFileInfo::exists(folder));
    m_secondPageStalls = true;
    {
        auto run = startRun();
        auto *box = widgetNamed<RememberLoginBox>(run->form, "rememberLoginBox");
        if (keptBefore) {
            box->findChild<QCheckBox *>()->click();
            QVERIFY(QFileInfo::exists(cookies));
        }
        widgetNamed<QSpinBox>(run->form, "pagesSpinBox")->setValue(2);
        run->search(QStringLiteral("枸杞子"));
        KORVELA_WAIT_COMPARE(run->activity(), wallText(WallKind::Login));
        logInAtTheWall(*run);
        KORVELA_WAIT_COMPARE(loginState(*run), QStringLiteral("已登录"));
        const auto onSecondPage = [this] {
            const QList<QByteArray> requests = m_server->requests();
            return std::any_of(requests.begin(), requests.end(),
                               [](const QByteArray &target) { return target.contains("&page=2"); });
        };
        KORVELA_WAIT(onSecondPage());
        QVERIFY(run->form->findChild<SearchPaging *>()->Busy());

        // Switched while the search runs: the box shows it, the disk waits for the search's end.
        box->findChild<QCheckBox *>()->click();
        QCOMPARE(box->isChecked(), !keptBefore);
        QCOMPARE(QFileInfo::exists(folder), keptBefore);

        // Closed before that end: the switch is carried out before the program goes.
        QVERIFY(run->form->close());
        if (keptBefore) {
            QVERIFY(!QFileInfo::exists(folder));
        } else {
            QVERIFY(contentOf(cookies).contains("unb=2200012345"));
        }
    }

    auto run = startRun();
    KORVELA_WAIT_COMPARE(loginState(*run), keptBefore ? QStringLiteral("未登录") : QStringLiteral("已登录"));
    QCOMPARE(widgetNamed<RememberLoginBox>(run->form, "rememberLoginBox")->isChecked(), !keptBefore);
    logOutAndClear(run->form);
    QVERIFY(!QFileInfo::exists(folder));
}

void TestLogin::cookiesComeBackAsTheyWere_data()
{
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<QByteArray>("setCookie");
    // Set by a page's answer, or, where only an https page may set it (the loopback pages are
    // plain http), into the browser's jar as such a page would.
    QTest::addColumn<bool>("byPage");
    QTest::addColumn<bool>("kept");
    const QByteArray market = "www.taobao.com";
    QTest::newRow("host-only") << market << QByteArray("hostonly=v1; Path=/") << true << true;
    QTest::newRow("the whole domain") << market << QByteArray("dom=v1; Domain=taobao.com; Path=/") << true << true;
    QTest::newRow("a path") << market << QByteArray("pathed=v1; Path=/member") << true << true;
    QTest::newRow("Secure") << market << QByteArray("sec=v1; Secure; Path=/") << false << true;
    QTest::newRow("HttpOnly") << market << QByteArray("ho=v1; HttpOnly; Path=/") << true << true;
    // The browser reports SameSite: it comes back too.
    QTest::newRow("SameSite=Strict") << market << QByteArray("strict=v1; SameSite=Strict; Path=/") << true << true;
    QTest::newRow("SameSite=None") << market << QByteArray("none=v1; SameSite=None; Secure; Path=/") << false << true;
    QTest::newRow("an expiry") << market << QByteArray("exp=v1; Max-Age=86400; Path=/") << true << true;
    QTest::newRow("for the session") << market << QByteArray("sess=v1; Path=/") << true << true;
    QTest::newRow("__Host-") << market << QByteArray("__Host-id=v1; Secure; Path=/") << false << true;
    QTest::newRow("another site's") << QByteArray("tracker.example") << QByteArray("track=v1; Path=/") << true << false;
}

void TestLogin::cookiesComeBackAsTheyWere()
{
    QFETCH(QByteArray, host);
    QFETCH(QByteArray, setCookie);
    QFETCH(bool, byPage);
    QFETCH(bool, kept);
    const QByteArray name = setCookie.left(setCookie.indexOf('='));
    const QString site = QString::fromLatin1("http://" + nameWithPort(host, *m_cookieServer));
    m_cookieServer->setHandler("/set", [setCookie](const LoopbackServer::Request &request) {
        const QByteArray value =
            QUrlQuery(QUrl(QString::fromLatin1(request.target))).queryItemValue(QStringLiteral("v")).toLatin1();
        QByteArray header = setCookie;
        header.replace(QByteArray("=v1"), QByteArray("=").append(value));
        return LoopbackServer::Page{"<p>set</p>", "text/html; charset=utf-8", 200, LoopbackServer::Behaviour::Respond,
                                    "Set-Cookie: " + header + "\r\n"};
    });
    m_cookieServer->setPage("/echo", "<p>echo</p>");
    m_cookieServer->clearRequests();
    // As its site sets it, with this value.
    const auto set = [&](ChromiumBrowser &browser, quint64 navigation, const QByteArray &value) {
        if (byPage) {
            browser.open(navigation, site + QStringLiteral("/set?v=") + QString::fromLatin1(value));
            return;
        }
        const QNetworkCookie cookie = QNetworkCookie::parseCookies(setCookie).constFirst();
        QJsonObject json{{QStringLiteral("name"), QString::fromUtf8(cookie.name())},
                         {QStringLiteral("value"), QString::fromUtf8(value)},
                         {QStringLiteral("url"), QString::fromLatin1("https://" + host + '/')},
                         {QStringLiteral("path"), cookie.path()},
                         {QStringLiteral("secure"), cookie.isSecure()}};
        if (cookie.sameSitePolicy() == QNetworkCookie::SameSite::None) {
            json.insert(QStringLiteral("sameSite"), QStringLiteral("None"));
        }
        QJsonArray cookies;
        cookies.append(json);
        browser.process().pipe()->send(QStringLiteral("Storage.setCookies"), {{QStringLiteral("cookies"), cookies}});
    };

    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("login"));
    QStringList before;
    {
        const auto browser = startedBrowser();
        QVERIFY(browser->isReady());
        LoginKeeper keeper(*browser, folder);
        keeper.setKept(true);
        browser->open(1, site + QStringLiteral("/echo"));
        KORVELA_WAIT(m_cookieServer->requests().contains("/echo"));
        set(*browser, 2, "v1");
        KORVELA_WAIT(!named(cookiesIn(*browser), name).isEmpty());
        before = formsOf(cookiesIn(*browser));
        // Seen by the keeper, which writes it after the burst, or leaves another site's out.
        if (kept) {
            KORVELA_WAIT(contentOf(folder + QStringLiteral("/cookies")).contains(QByteArray(name).append('=')));
        } else {
            QTest::qWait(ChromiumCookies::RefreshMs + LoginKeeper::SaveDelayMs);
        }
    }
    QCOMPARE(contentOf(folder + QStringLiteral("/cookies")).contains(QByteArray(name).append('=')), kept);

    // The next run: what the browser holds is what it held.
    const auto browser = startedBrowser();
    QVERIFY(browser->isReady());
    LoginKeeper keeper(*browser, folder);
    keeper.restore();
    m_cookieServer->clearRequests();
    browser->open(3, site + QStringLiteral("/echo"));
    KORVELA_WAIT(!m_cookieServer->fullRequests().isEmpty());
    const QByteArray sent = m_cookieServer->fullRequests().constFirst().header("Cookie");
    if (!kept) {
        QVERIFY2(!sent.contains(name), sent.constData());
        QVERIFY(cookiesIn(*browser).isEmpty());
        return;
    }
    KORVELA_WAIT_COMPARE(formsOf(cookiesIn(*browser)), before);
    // Set again by its site, it replaces the kept one rather than standing beside it.
    set(*browser, 4, "v2");
    KORVELA_WAIT(named(cookiesIn(*browser), name).size() == 1 &&
                 named(cookiesIn(*browser), name).constFirst().value() == "v2");
}

int main(int argc, char *argv[])
{
    // The program's data folder and home are the test's own.
    QTemporaryDir root;
    if (!root.isValid()) {
        return 2;
    }
    qputenv("HOME", QFile::encodeName(root.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath(QStringLiteral("data"))));
    // The marketplace's names lead to loopback: the login server on its own address.
    setHostRules(hostRule(LoginHostName, LoginHostAddress) + ", MAP *.taobao.com 127.0.0.1, " +
                 hostRule(QStringLiteral("tracker.example"), QStringLiteral("127.0.0.1")));
    OwnDisplay display;
    QApplication app(argc, argv);
    prepareApplication();
    QTEST_SET_MAIN_SOURCE_PATH
    TestLogin test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_login.moc"
