// Keeping the login at the seller's request, against a stand-in for the browser's cookies and a
// real folder: what is written where and when, what comes back at the next start, and the folders
// that cannot be used.
#include "loginkeeper.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A browser's cookie store: what is put in is reported as added, as the engine's store does.
class FakeCookies final : public BrowserCookies
{
public:
    // Until a receiver is set, events stays null, and cookies are stored without being reported.
    void setCookieEvents(CookieEvents *receiver) override { events = receiver; }
    void putCookie(const QNetworkCookie &cookie) override
    {
        // Only what the keeper itself puts back is recorded in put. A cookie set by a site goes
        // through setBySite alone, so tests can tell a restored login from a fresh one.
        put.append(cookie);
        setBySite(cookie);
    }
    void deleteAllCookies() override
    {
        ++deletions;
        // Each removal is reported while the store is still whole, and the list is cleared
        // afterwards. A receiver must not change the store from cookieRemoved, as this loop is
        // still walking it.
        for (const QNetworkCookie &cookie : std::as_const(store)) {
            if (events) {
                events->cookieRemoved(cookie);
            }
        }
        store.clear();
    }
    // A site sets cookie.
    void setBySite(const QNetworkCookie &cookie)
    {
        // Appended without looking for an earlier cookie of the same name, so a cookie set twice
        // is held twice.
        store.append(cookie);
        if (events) {
            events->cookieAdded(cookie);
        }
    }

    CookieEvents *events = nullptr;
    QList<QNetworkCookie> store;
    QList<QNetworkCookie> put;
    int deletions = 0;
};

// The sign of daysToLive picks the kind of cookie: 30 expires in a month, 0 makes a session
// cookie, and -1 gives an expiry that passed yesterday.
QNetworkCookie cookie(const char *name, const char *value, const QString &domain, qint64 daysToLive)
{
    QNetworkCookie result(name, value);
    result.setDomain(domain);
    result.setPath(QStringLiteral("/"));
    // A QNetworkCookie without an expiration date counts as a session cookie, so for 0 the date
    // must be left unset rather than set to now.
    if (daysToLive != 0) {
        result.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(daysToLive));
    }
    return result;
}

// The marketplace's login, a session cookie beside it, and one that has expired.
QList<QNetworkCookie> loginCookies()
{
    return {cookie("unb", "2200012345", QStringLiteral(".taobao.com"), 30),
            cookie("cookie2", "1f2e3d", QStringLiteral(".taobao.com"), 0),
            cookie("old", "x", QStringLiteral(".taobao.com"), -1)};
}

QStringList namesOf(const QList<QNetworkCookie> &cookies)
{
    QStringList names;
    for (const QNetworkCookie &cookie : cookies) {
        names.append(QString::fromUtf8(cookie.name()));
    }
    // Sorted, so a comparison does not depend on the order in which the keeper puts cookies back.
    names.sort();
    return names;
}

constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions Others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
} // namespace

// Every test drives a LoginKeeper through FakeCookies and then looks at the disk. The keeper is
// given the browser by reference, so the browser is declared first and destroyed last.
class TestLoginKeeper : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void keptLoginComesBackAtTheNextStart();
    void nothingWrittenUnlessAsked();
    void untickingRemovesIt();
    void switchWaitsForTheRunningSearch();
    void logOutAndClear_data();
    void logOutAndClear();
    void unusableFolder_data();
    void unusableFolder();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
};

void TestLoginKeeper::init()
{
    // Replacing the old QTemporaryDir deletes its folder with all its contents, so no test or data
    // row sees files of the one before.
    m_dir = std::make_unique<QTemporaryDir>();
    // Only the path is made here. Neither Korvela nor login exists yet, so the keeper has to
    // create both levels itself.
    m_folder = m_dir->filePath(QStringLiteral("Korvela/login"));
}

// The inner scope is the first run. Its keeper must be gone before the second one opens the
// folder, because a folder held by another keeper is refused.
void TestLoginKeeper::keptLoginComesBackAtTheNextStart()
{
    {
        FakeCookies browser;
        LoginKeeper keeper(browser, m_folder);
        keeper.restore();
        QVERIFY(!keeper.isKept());
        QVERIFY(!keeper.isLoggedIn());
        keeper.setKept(true);
        // Kept before any login: the file is there, empty.
        QVERIFY(QFileInfo::exists(m_folder + QStringLiteral("/cookies")));
        for (const QNetworkCookie &login : loginCookies()) {
            browser.setBySite(login);
        }
        QVERIFY(keeper.isLoggedIn());
        // Cookies are written some time after they are set, so this polls for the file to grow
        // from its empty state.
        QTRY_VERIFY(QFileInfo(m_folder + QStringLiteral("/cookies")).size() > 0);
        // Qt also reports the current user's own rights as separate flags. The mask drops them, as
        // they would make a plain comparison with OwnerOnly fail.
        QCOMPARE(QFileInfo(m_folder).permissions() & (OwnerOnly | Others), OwnerOnly);
        QCOMPARE(QFileInfo(m_folder + QStringLiteral("/cookies")).permissions() & Others, QFileDevice::Permissions());
        // One file in the folder: the cookies.
        QCOMPARE(QDir(m_folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("cookies")});
        QVERIFY(keeper.problem().isEmpty());
    }
    // A new, empty browser: whatever ends up in it can only have come from the file.
    FakeCookies browser;
    LoginKeeper keeper(browser, m_folder);
    QSignalSpy changes(&keeper, &LoginKeeper::changed);
    keeper.restore();
    QVERIFY(keeper.isKept());
    QVERIFY(keeper.isLoggedIn());
    QVERIFY(changes.size() > 0);
    // The expired cookie stays behind; the session cookie comes back, as the login may be one.
    QCOMPARE(namesOf(browser.put), (QStringList{QStringLiteral("cookie2"), QStringLiteral("unb")}));
}

void TestLoginKeeper::nothingWrittenUnlessAsked()
{
    FakeCookies browser;
    {
        LoginKeeper keeper(browser, m_folder);
        keeper.restore();
        // The end of a search is a moment at which a waiting choice is written, so one is started
        // and ended here to show that it writes nothing unasked.
        keeper.setSearchRunning(true);
        for (const QNetworkCookie &login : loginCookies()) {
            browser.setBySite(login);
        }
        keeper.setSearchRunning(false);
        QTest::qWait(LoginKeeper::SaveDelayMs + 100);
        QVERIFY(keeper.isLoggedIn());
    }
    // Looked at from the temporary root and after the keeper is destroyed, so an empty Korvela
    // folder, a lock file or a write on the way out would fail too.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void TestLoginKeeper::untickingRemovesIt()
{
    FakeCookies browser;
    LoginKeeper keeper(browser, m_folder);
    keeper.setKept(true);
    // This cookie may leave a delayed save pending when the box is unticked. The wait at the end
    // shows that such a save does not bring the folder back.
    browser.setBySite(loginCookies().constFirst());
    QVERIFY(QFileInfo::exists(m_folder + QStringLiteral("/cookies")));

    keeper.setKept(false);

    QVERIFY(!keeper.isKept());
    QVERIFY(!QFileInfo::exists(m_folder));
    QVERIFY(!QFileInfo::exists(m_folder + QStringLiteral(".lock")));
    // The login itself stays for this run.
    QVERIFY(keeper.isLoggedIn());
    QTest::qWait(LoginKeeper::SaveDelayMs + 100);
    QVERIFY(!QFileInfo::exists(m_folder));
}

void TestLoginKeeper::switchWaitsForTheRunningSearch()
{
    FakeCookies browser;
    LoginKeeper keeper(browser, m_folder);
    keeper.setSearchRunning(true);
    keeper.setKept(true);
    // The box shows the choice; the disk waits for the search's end.
    QVERIFY(keeper.isKept());
    QVERIFY(!QFileInfo::exists(m_folder));
    browser.setBySite(loginCookies().constFirst());

    keeper.setSearchRunning(false);

    // Opened without waiting: the end of the search must write the file before setSearchRunning
    // returns, including the cookie set while it ran.
    QFile file(m_folder + QStringLiteral("/cookies"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("unb=2200012345"));
}

void TestLoginKeeper::logOutAndClear_data()
{
    QTest::addColumn<bool>("kept");
    QTest::newRow("kept") << true;
    // With nothing on disk to remove, the browser's cookies must still be deleted.
    QTest::newRow("not kept") << false;
}

void TestLoginKeeper::logOutAndClear()
{
    QFETCH(bool, kept);
    FakeCookies browser;
    LoginKeeper keeper(browser, m_folder);
    keeper.setKept(kept);
    for (const QNetworkCookie &login : loginCookies()) {
        browser.setBySite(login);
    }
    QVERIFY(keeper.isLoggedIn());

    keeper.logOutAndClear();

    QCOMPARE(browser.deletions, 1);
    // The keeper learns of the logout through cookieRemoved, which the fake calls for each stored
    // cookie.
    QVERIFY(!keeper.isLoggedIn());
    QVERIFY(!keeper.isKept());
    QVERIFY(!QFileInfo::exists(m_folder));
    QTest::qWait(LoginKeeper::SaveDelayMs + 100);
    QVERIFY(!QFileInfo::exists(m_folder));
}

// setUp names how the place is prepared, problem is a part of the expected message (empty for
// none), and kept tells whether the tick holds afterwards.
void TestLoginKeeper::unusableFolder_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<bool>("kept");
    QTest::newRow("a file in its place") << QStringLiteral("file") << QStringLiteral("不是文件夹") << false;
    QTest::newRow("its parent a file") << QStringLiteral("parentfile") << QStringLiteral("无法创建") << false;
    QTest::newRow("open to others, ours: closed") << QStringLiteral("open") << QString() << true;
    QTest::newRow("kept by another program") << QStringLiteral("locked") << QStringLiteral("另一个Korvela") << false;
}

void TestLoginKeeper::unusableFolder()
{
    QFETCH(QString, setUp);
    QFETCH(QString, problem);
    QFETCH(bool, kept);
    // Declared outside the branches so that the lock is held until the test ends. Inside its
    // branch it would be released before the keeper tries the folder.
    std::unique_ptr<QLockFile> otherProgram;
    if (setUp == u"file" || setUp == u"parentfile") {
        // The file takes the place of login itself or of Korvela above it. In the second case the
        // folder cannot be created, as its parent is no folder.
        const QString path = setUp == u"file" ? m_folder : QFileInfo(m_folder).absolutePath();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (setUp == u"open") {
        QVERIFY(QDir().mkpath(m_folder));
        // Mode 0755: group and others may read and enter. The keeper is expected to take these
        // rights away and use the folder.
        QVERIFY(QFile::setPermissions(m_folder, OwnerOnly | QFileDevice::ReadOther | QFileDevice::ExeOther |
                                                    QFileDevice::ReadGroup | QFileDevice::ExeGroup));
    } else if (setUp == u"locked") {
        QVERIFY(QDir().mkpath(m_folder));
        otherProgram = std::make_unique<QLockFile>(m_folder + QStringLiteral(".lock"));
        QVERIFY(otherProgram->tryLock());
    }
    FakeCookies browser;
    LoginKeeper keeper(browser, m_folder);

    keeper.restore();
    // Asked for after restore has met the folder, so where there is a problem the tick must be
    // refused.
    keeper.setKept(true);

    QCOMPARE(keeper.isKept(), kept);
    if (problem.isEmpty()) {
        QVERIFY2(keeper.problem().isEmpty(), qPrintable(keeper.problem()));
        QCOMPARE(QFileInfo(m_folder).permissions() & Others, QFileDevice::Permissions());
    } else {
        QVERIFY2(keeper.problem().contains(problem), qPrintable(keeper.problem()));
        // The program runs on, off the record: nothing of it reaches that folder.
        browser.setBySite(loginCookies().constFirst());
        QVERIFY(keeper.isLoggedIn());
        QTest::qWait(LoginKeeper::SaveDelayMs + 100);
        QVERIFY(!QFileInfo::exists(m_folder + QStringLiteral("/cookies")));
        QVERIFY(browser.put.isEmpty());
    }
}

// No window is needed, but the delayed save needs an event loop, which the QCoreApplication made
// here provides.
QTEST_GUILESS_MAIN(TestLoginKeeper)
#include "tst_loginkeeper.moc"
