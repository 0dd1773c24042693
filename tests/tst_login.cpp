// A login kept at the seller's request, through the real engine and the real window: ticked in the
// login window, the next run of the program begins logged in and meets no wall; "退出登录并清除"
// takes it away again. The marketplace's hosts are mapped to loopback servers, so its login cookie
// is set for its own domain.
#include "loginkeeper.h"
#include "rememberloginbox.h"
#include "testsupport.h"
#include "titlerules.h"
#include "todaypages.h"
#include "wallwindow.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QWebEngineView>

namespace {
// The search host and the login host, as the marketplace names them; the engine sends both to
// loopback (see main).
const QByteArray SearchName = "s.taobao.com";
const QByteArray LoginName = "login.taobao.com";

QByteArray nameWithPort(const QByteArray &name, const LoopbackServer &server)
{
    return name + ':' + server.host().section(u':', 1).toLatin1();
}
} // namespace

class TestLogin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void keptLoginOpensTheNextRun();
    void secondProgramRunsOffTheRecord();

private:
    // One run of the program: a main window searching the marketplace's (mapped) search host.
    std::unique_ptr<SearchWindow> startRun();
    // The site: results for a member, the login page for anyone else, whose left half logs in.
    void serveSite();
    QString loginState(const SearchWindow &run) const
    {
        return widgetNamed<QLabel>(run.form, "loginStateLabel")->text();
    }

    std::unique_ptr<LoopbackServer> m_server;
    std::unique_ptr<LoopbackServer> m_loginServer;
};

void TestLogin::init()
{
    m_server = std::make_unique<LoopbackServer>();
    m_loginServer = std::make_unique<LoopbackServer>(nullptr, QHostAddress(QStringLiteral("127.0.0.2")));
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
    m_server->setHandler("/search", [shell, search, login](const LoopbackServer::Request &request) {
        if (!request.header("Cookie").contains("unb=")) {
            return LoopbackServer::redirect(login + "/member/login.jhtml?redirectURL=" +
                                            QUrl::toPercentEncoding(QString::fromLatin1(search + request.target)));
        }
        return LoopbackServer::Page{shell};
    });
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

void TestLogin::keptLoginOpensTheNextRun()
{
    const QString folder = LoginKeeper::defaultFolder();
    QVERIFY(!QFileInfo::exists(folder));
    {
        auto run = startRun();
        QCOMPARE(loginState(*run), QStringLiteral("未登录"));
        run->search(QStringLiteral("枸杞子"));
        KORVELA_WAIT_COMPARE(run->activity(), wallText(WallKind::Login));
        auto *wall = run->form->findChild<WallWindow *>();
        QVERIFY(QTest::qWaitForWindowExposed(wall));
        // Ticked where the seller logs in: the About page's box follows, the disk waits for the end.
        auto *wallBox = wall->findChild<QCheckBox *>(QStringLiteral("rememberLoginCheckBox"));
        QVERIFY(!wallBox->isChecked());
        wallBox->click();
        QVERIFY(widgetNamed<RememberLoginBox>(run->form, "rememberLoginBox")->isChecked());
        QVERIFY(!QFileInfo::exists(folder));

        auto *view = wall->findChild<QWebEngineView *>();
        QWidget *target = view->focusProxy() ? view->focusProxy() : view;
        KORVELA_WAIT(target->isVisible());
        QTest::qWait(500);
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(target->width() / 4, target->height() / 2));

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
    second.reset();

    // The first one's login stays kept; unticked, it is gone.
    QVERIFY(QFileInfo::exists(folder));
    widgetNamed<RememberLoginBox>(first->form, "rememberLoginBox")->findChild<QCheckBox *>()->click();
    QVERIFY(!QFileInfo::exists(folder));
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
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            "--host-resolver-rules=\"MAP login.taobao.com 127.0.0.2, MAP *.taobao.com 127.0.0.1\"");
    prepareWebEngine();
    QApplication app(argc, argv);
    prepareApplication();
    QTEST_SET_MAIN_SOURCE_PATH
    TestLogin test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_login.moc"
