// Keeping the login at the seller's request, against a stand-in for the browser's cookies and a
// real folder: what is written where and when, what comes back at the next start, the folders and
// files that cannot be used, a disk that fills, and a login that cannot be cleared.
#include "loginkeeper.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A browser's cookie store: what is put in is reported as added, as the engine's store does.
class FakeCookies final : public BrowserCookies
{
public:
    // Holds the bare pointer without owning it. Until a receiver is set, cookies come and go in
    // the store without any report, so each report is guarded by a null check.
    void setCookieEvents(CookieEvents *receiver) override { events = receiver; }
    // Goes through setBySite, so a cookie put back by the keeper is reported as added just like
    // one a site sets. Only this path fills put, which is how a test tells restored cookies from a
    // site's.
    void putCookie(const QNetworkCookie &cookie) override
    {
        put.append(cookie);
        setBySite(cookie);
    }
    void deleteAllCookies() override
    {
        ++deletions;
        // The loop walks the store itself and empties it only afterwards, so a receiver must not
        // set or delete cookies from within cookieRemoved.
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
        // Nothing is replaced: setting the same name and domain twice leaves two entries here and
        // reports two additions, with no removal between them.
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

// A daysToLive of 0 leaves the expiry unset, which makes a session cookie. A negative number gives
// a date already past: -1 expired this time yesterday.
QNetworkCookie cookie(const char *name, const char *value, const QString &domain, qint64 daysToLive)
{
    QNetworkCookie result(name, value);
    result.setDomain(domain);
    result.setPath(QStringLiteral("/"));
    if (daysToLive != 0) {
        result.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(daysToLive));
    }
    return result;
}

// The marketplace's login, a session cookie beside it, and one that has expired.
QList<QNetworkCookie> loginCookies()
{
    // The order matters: tests take the first entry alone with constFirst() and look for its text,
    // "unb=2200012345", in the file. It has to stay first and unexpired.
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
    // Sorted so that a comparison does not depend on the order in which the cookies were put back.
    names.sort();
    return names;
}

// A file that is missing or cannot be opened reads as empty, the same as one with nothing in it.
// Checks that a text is absent pass for both, so tests that care about the difference also ask
// whether the file exists. Links are followed.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening for writing truncates what was there, so a caller that wants to add to a file reads it
// first and passes the whole text.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A file system of its own at path while the object lives: a small disk that can be filled, or a
// folder even root cannot write to. Mounting needs root; a test without it skips.
class Mount
{
public:
    static std::unique_ptr<Mount> smallDisk(const QString &path, const char *size)
    {
        const QByteArray options = QByteArray("size=") + size;
        // Null means either that the folder could not be made or that the mount was refused. The
        // caller has to check for it before using the disk.
        if (!QDir().mkpath(path) ||
            ::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, options.constData()) != 0) {
            return nullptr;
        }
        return std::unique_ptr<Mount>(new Mount(path));
    }
    static std::unique_ptr<Mount> readOnly(const QString &path)
    {
        const QByteArray name = QFile::encodeName(path);
        // Bound onto itself, the folder becomes a mount of its own with the same files in it. It
        // takes a second call to make it read-only, as Linux does not apply that flag while making
        // a bind mount.
        if (::mount(name.constData(), name.constData(), nullptr, MS_BIND, nullptr) != 0) {
            return nullptr;
        }
        // Owned before the remount is tried: if that fails, returning null destroys this object,
        // and its destructor takes the bind mount away again.
        auto mount = std::unique_ptr<Mount>(new Mount(path));
        if (::mount(nullptr, name.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            return nullptr;
        }
        return mount;
    }
    // Detaching takes the mount out of the tree at once, even while a file on it is still open. An
    // ordinary unmount would be refused as busy and leave the mount in the temporary folder.
    ~Mount() { ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH); }
    Q_DISABLE_COPY_MOVE(Mount)

private:
    explicit Mount(const QString &path) : m_path(path) {}
    QString m_path;
};

constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions Others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
} // namespace

// QTest calls init() before and cleanup() after each test function, and for each row where a _data
// function supplies rows. Every row thus starts with a fresh temporary folder and nothing mounted.
class TestLoginKeeper : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void keptLoginComesBackAtTheNextStart();
    void nothingWrittenUnlessAsked();
    void onlyTheMarketplacesCookies_data();
    void onlyTheMarketplacesCookies();
    void untickingRemovesIt();
    void switchWaitsForTheRunningSearch_data();
    void switchWaitsForTheRunningSearch();
    void logOutAndClear_data();
    void logOutAndClear();
    void loginThatStaysOnDisk_data();
    void loginThatStaysOnDisk();
    void anotherProgramsLoginStays();
    void unusableFolder_data();
    void unusableFolder();
    void unusableLoginFile_data();
    void unusableLoginFile();
    void fullDiskKeepsTheEarlierFile();
    void cleanup();

private:
    // Worked out from m_folder at each call, so it follows when a test moves m_folder to another
    // disk.
    QString cookiesPath() const { return m_folder + QStringLiteral("/cookies"); }
    // Ticked with a login made, and on disk.
    void keepLogin(FakeCookies &browser, LoginKeeper &keeper);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    // Mounted for one test, unmounted before its folder goes.
    std::unique_ptr<Mount> m_mount;
};

void TestLoginKeeper::init()
{
    // Replacing the pointer deletes the previous test's temporary folder with its contents, which
    // is why cleanup() has to have unmounted and reopened it by then.
    m_dir = std::make_unique<QTemporaryDir>();
    // Only a path: neither this folder nor its parent exists yet, and a test that needs them
    // creates them.
    m_folder = m_dir->filePath(QStringLiteral("Korvela/login"));
}

void TestLoginKeeper::cleanup()
{
    // Comes first, because permissions cannot be changed on a file system that is still read-only,
    // and a mounted folder cannot be deleted.
    m_mount.reset();
    // What a test made unwritable goes with its folder.
    if (QFileInfo::exists(m_folder) && !QFileInfo(m_folder).isSymLink()) {
        // Without write permission on the folder, the files inside could not be removed. A link is
        // left out because the change would land on the folder it leads to.
        QFile::setPermissions(m_folder, OwnerOnly);
    }
}

// The order is that of a real run: restore, tick the box, then log in. A failed check in here
// returns from this helper only, so the calling test carries on although it is already marked as
// failed.
void TestLoginKeeper::keepLogin(FakeCookies &browser, LoginKeeper &keeper)
{
    keeper.restore();
    keeper.setKept(true);
    for (const QNetworkCookie &login : loginCookies()) {
        browser.setBySite(login);
    }
    // The save comes some time after the cookie, so the file is polled while events keep running.
    QTRY_VERIFY(contentOf(cookiesPath()).contains("unb=2200012345"));
}

void TestLoginKeeper::keptLoginComesBackAtTheNextStart()
{
    {
        // This scope is the first run. Its end destroys the keeper before the browser it refers to
        // and frees the folder, which the second keeper below needs.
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
        // The file was empty after ticking, so any size above 0 means that the delayed save has
        // taken place.
        QTRY_VERIFY(QFileInfo(m_folder + QStringLiteral("/cookies")).size() > 0);
        // The mask drops the extra flags Qt reports for the current user, which would make the
        // comparison fail even when the mode is right.
        QCOMPARE(QFileInfo(m_folder).permissions() & (OwnerOnly | Others), OwnerOnly);
        QCOMPARE(QFileInfo(m_folder + QStringLiteral("/cookies")).permissions() & Others, QFileDevice::Permissions());
        // One file in the folder: the cookies.
        QCOMPARE(QDir(m_folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("cookies")});
        QVERIFY(keeper.problem().isEmpty());
    }
    FakeCookies browser;
    LoginKeeper keeper(browser, m_folder);
    // Attached before restore(), as the signal is expected during that call.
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
        // A search starts and ends here with the box never ticked, because its end is a moment at
        // which a waiting switch is carried out.
        keeper.setSearchRunning(true);
        for (const QNetworkCookie &login : loginCookies()) {
            browser.setBySite(login);
        }
        keeper.setSearchRunning(false);
        // Waits 100 ms beyond the save delay, so a save wrongly scheduled by these cookies would
        // have been made by now.
        QTest::qWait(LoginKeeper::SaveDelayMs + 100);
        QVERIFY(keeper.isLoggedIn());
    }
    // Looked at once the keeper is gone, so a write on closing would show too. The listing starts
    // at the temporary folder itself, where a parent folder or a lock file would also be seen.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void TestLoginKeeper::onlyTheMarketplacesCookies_data()
{
    QTest::addColumn<bool>("inTheFile");
    QTest::newRow("set by another site") << false;
    QTest::newRow("in the file from before") << true;
}

void TestLoginKeeper::onlyTheMarketplacesCookies()
{
    QFETCH(bool, inTheFile);
    // The third domain ends in the marketplace's name without being part of it: comparing only the
    // end of ".nottaobao.com" with "taobao.com", without the dot, would let it in.
    const QList<QNetworkCookie> others{cookie("track", "t1", QStringLiteral("tracker.example"), 30),
                                       cookie("ad", "a1", QStringLiteral(".ads.example"), 30),
                                       cookie("fake", "f1", QStringLiteral(".nottaobao.com"), 30)};
    {
        FakeCookies browser;
        LoginKeeper keeper(browser, m_folder);
        keepLogin(browser, keeper);
        for (const QNetworkCookie &other : others) {
            browser.setBySite(other);
        }
        QTRY_VERIFY(contentOf(cookiesPath()).contains("unb=2200012345"));
    }
    // Read after the keeper's end, so whatever it wrote up to then counts.
    QVERIFY(!contentOf(cookiesPath()).contains("track="));
    if (inTheFile) {
        QByteArray text = contentOf(cookiesPath());
        for (const QNetworkCookie &other : others) {
            // Adds each foreign cookie in the Set-Cookie form followed by a newline. They have 30
            // days to live, so expiry is not what keeps them from coming back.
            text += other.toRawForm() + '\n';
        }
        QVERIFY(writeFile(cookiesPath(), text));
    }
    FakeCookies browser;
    LoginKeeper keeper(browser, m_folder);
    keeper.restore();
    QCOMPARE(namesOf(browser.put), (QStringList{QStringLiteral("cookie2"), QStringLiteral("unb")}));
}

void TestLoginKeeper::untickingRemovesIt()
{
    FakeCookies browser;
    LoginKeeper keeper(browser, m_folder);
    keeper.setKept(true);
    browser.setBySite(loginCookies().constFirst());
    // Checked without waiting: ticking makes the file at once, while the cookie's own save may
    // still be pending.
    QVERIFY(QFileInfo::exists(m_folder + QStringLiteral("/cookies")));

    keeper.setKept(false);

    QVERIFY(!keeper.isKept());
    // The folder and the lock file beside it are gone as soon as setKept(false) returns.
    QVERIFY(!QFileInfo::exists(m_folder));
    QVERIFY(!QFileInfo::exists(m_folder + QStringLiteral(".lock")));
    // The login itself stays for this run.
    QVERIFY(keeper.isLoggedIn());
    // The cookie set just before unticking may have scheduled a save. Once the delay has passed,
    // that save must not have made the folder again.
    QTest::qWait(LoginKeeper::SaveDelayMs + 100);
    QVERIFY(!QFileInfo::exists(m_folder));
}

void TestLoginKeeper::switchWaitsForTheRunningSearch_data()
{
    QTest::addColumn<bool>("kept");
    QTest::addColumn<bool>("closedFirst");
    QTest::newRow("ticked, the search ends") << true << false;
    QTest::newRow("ticked, the program closes before the search ends") << true << true;
    QTest::newRow("unticked, the search ends") << false << false;
    QTest::newRow("unticked, the program closes before the search ends") << false << true;
}

void TestLoginKeeper::switchWaitsForTheRunningSearch()
{
    QFETCH(bool, kept);
    QFETCH(bool, closedFirst);
    FakeCookies browser;
    auto keeper = std::make_unique<LoginKeeper>(browser, m_folder);
    // Unticking needs a login on disk to remove, so those rows save one first. The ticked rows
    // start with no folder at all.
    if (!kept) {
        keepLogin(browser, *keeper);
    }
    // Has to come before setKept(), or the switch would reach the disk at once.
    keeper->setSearchRunning(true);
    keeper->setKept(kept);
    // The box shows the choice; the disk waits for the search's end.
    QCOMPARE(keeper->isKept(), kept);
    // The disk still shows the state before the switch: no folder yet when ticked, the old folder
    // still there when unticked.
    QCOMPARE(QFileInfo::exists(m_folder), !kept);
    // Arrives while the switch is waiting. When ticked it is the only login, so the write made
    // later has to include it.
    browser.setBySite(loginCookies().constFirst());

    if (closedFirst) {
        // Destroying the keeper in the middle of a search has to carry out the waiting switch. The
        // checks below run at once, so leaving it to a timer would fail them.
        keeper.reset();
    } else {
        keeper->setSearchRunning(false);
    }

    if (kept) {
        QVERIFY(contentOf(cookiesPath()).contains("unb=2200012345"));
    } else {
        QVERIFY(!QFileInfo::exists(m_folder));
    }
    // Frees the folder for the next keeper. In the rows that closed first the pointer is already
    // null and this does nothing.
    keeper.reset();
    FakeCookies nextRun;
    LoginKeeper next(nextRun, m_folder);
    next.restore();
    QCOMPARE(next.isKept(), kept);
    QCOMPARE(next.isLoggedIn(), kept);
}

void TestLoginKeeper::logOutAndClear_data()
{
    QTest::addColumn<bool>("kept");
    QTest::newRow("kept") << true;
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

    // The fake reports the removal of its three cookies while logOutAndClear() is still running,
    // so the keeper has to cope with those calls in the middle of clearing.
    QCOMPARE(browser.deletions, 1);
    QVERIFY(!keeper.isLoggedIn());
    QVERIFY(!keeper.isKept());
    QVERIFY(!QFileInfo::exists(m_folder));
    // Those removals are changes to the cookies as well; this wait shows that none of them leads
    // to a later save that brings the folder back.
    QTest::qWait(LoginKeeper::SaveDelayMs + 100);
    QVERIFY(!QFileInfo::exists(m_folder));
}

void TestLoginKeeper::loginThatStaysOnDisk_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<bool>("logOut");
    // Whether the login file can be removed. Where it is false, the keeper has to say that the
    // login is still there.
    QTest::addColumn<bool>("cleared");
    // Three set-ups, each with both ways of clearing, make six rows. The way is part of the row's
    // name to keep the names distinct.
    for (const bool logOut : {false, true}) {
        const char *how = logOut ? "退出登录并清除" : "unticked";
        QTest::addRow("read-only folder, %s", how) << QStringLiteral("readonly") << logOut << false;
        QTest::addRow("a file of someone else's beside it, %s", how) << QStringLiteral("extra") << logOut << true;
        QTest::addRow("cookies a link, %s", how) << QStringLiteral("link") << logOut << false;
    }
}

void TestLoginKeeper::loginThatStaysOnDisk()
{
    QFETCH(QString, setUp);
    QFETCH(bool, logOut);
    QFETCH(bool, cleared);
    const QString elsewhere = m_dir->filePath(QStringLiteral("elsewhere"));
    const QString extra = m_folder + QStringLiteral("/notes.txt");
    // On the heap so that the test can end them in a chosen order: the keeper before the browser
    // it refers to, and both before the mount.
    auto browser = std::make_unique<FakeCookies>();
    auto keeper = std::make_unique<LoginKeeper>(*browser, m_folder);
    keepLogin(*browser, *keeper);
    const QByteArray login = contentOf(cookiesPath());
    if (setUp == u"readonly") {
        // Removing a file takes write permission on its folder, which an ordinary user loses here
        // through the mode. Root is not held back by modes and needs a read-only mount instead.
        if (::geteuid() != 0) {
            QVERIFY(QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        } else if (!(m_mount = Mount::readOnly(m_folder))) {
            QSKIP("root here cannot mount, so no folder is read-only to it");
        }
    } else if (setUp == u"extra") {
        QVERIFY(writeFile(extra, "mine"));
    } else if (setUp == u"link") {
        // The saved file is swapped for a link to an exact copy, so a keeper that followed the
        // link would find a valid login and could damage a file that is not its own.
        QVERIFY(writeFile(elsewhere, login));
        QVERIFY(QFile::remove(cookiesPath()));
        QVERIFY(QFile::link(elsewhere, cookiesPath()));
    }

    if (logOut) {
        keeper->logOutAndClear();
    } else {
        keeper->setKept(false);
    }

    QVERIFY(!keeper->isKept());
    if (cleared) {
        // The other file keeps the folder from being removed, yet the login itself is gone, so
        // there is nothing to report.
        QVERIFY2(keeper->problem().isEmpty(), qPrintable(keeper->problem()));
        QVERIFY(!QFileInfo::exists(cookiesPath()));
    } else {
        // Said so, with the place, where the login stays.
        QCOMPARE(keeper->problem(), QStringLiteral("未能清除保存的登录：") + cookiesPath());
    }
    // Nothing that is not the program's is removed or changed.
    if (setUp == u"extra") {
        QCOMPARE(contentOf(extra), QByteArray("mine"));
    } else if (setUp == u"link") {
        QCOMPARE(contentOf(elsewhere), login);
    }
    // Unmounting comes last, so the first run is over before the folder changes under it. The
    // mount covered the same folder, so the login file is still there afterwards.
    keeper.reset();
    browser.reset();
    m_mount.reset();

    // The next start is what the disk holds: logged out where it was cleared.
    FakeCookies nextRun;
    LoginKeeper next(nextRun, m_folder);
    next.restore();
    // Only the read-only row leaves a plain login file behind. With "extra" the file is gone, and
    // with "link" a login can be reached but is ignored because the path is a link.
    QCOMPARE(next.isLoggedIn(), setUp == u"readonly");
    QCOMPARE(next.isKept(), setUp == u"readonly");
}

void TestLoginKeeper::anotherProgramsLoginStays()
{
    FakeCookies firstBrowser;
    // Stays alive for the whole test and so holds the folder, as a second program running at the
    // same time would.
    LoginKeeper first(firstBrowser, m_folder);
    keepLogin(firstBrowser, first);
    const QByteArray login = contentOf(cookiesPath());

    FakeCookies secondBrowser;
    LoginKeeper second(secondBrowser, m_folder);
    second.restore();
    const QString notice = second.problem();
    QVERIFY2(notice.startsWith(QStringLiteral("另一个Korvela")), qPrintable(notice));
    // Logs the second one in, so that logging out has something to undo. Its cookie is the same as
    // the first one's, so only the file shows whose login was touched.
    secondBrowser.setBySite(loginCookies().constFirst());

    second.logOutAndClear();

    // The second one is logged out; the first one's login and the second one's notice stay.
    QVERIFY(!second.isLoggedIn());
    QCOMPARE(second.problem(), notice);
    QCOMPARE(contentOf(cookiesPath()), login);
    QVERIFY(first.isKept());
    QVERIFY(first.problem().isEmpty());
}

void TestLoginKeeper::unusableFolder_data()
{
    QTest::addColumn<QString>("setUp");
    // Part of the message expected from the keeper. Empty means that the folder can be used after
    // all and no problem is reported.
    QTest::addColumn<QString>("problem");
    QTest::addColumn<bool>("kept");
    QTest::newRow("a file in its place") << QStringLiteral("file") << QStringLiteral("不是文件夹") << false;
    QTest::newRow("its parent a file") << QStringLiteral("parentfile") << QStringLiteral("无法创建") << false;
    QTest::newRow("open to others, ours: closed") << QStringLiteral("open") << QString() << true;
    QTest::newRow("kept by another program") << QStringLiteral("locked") << QStringLiteral("另一个Korvela") << false;
    QTest::newRow("a link to a folder open to others")
        << QStringLiteral("link") << QStringLiteral("不是文件夹") << false;
}

void TestLoginKeeper::unusableFolder()
{
    QFETCH(QString, setUp);
    QFETCH(QString, problem);
    QFETCH(bool, kept);
    std::unique_ptr<QLockFile> otherProgram;
    if (setUp == u"file" || setUp == u"parentfile") {
        // The file takes either the folder's own path or its parent's; in the second case the
        // folder cannot be created below it.
        const QString path = setUp == u"file" ? m_folder : QFileInfo(m_folder).absolutePath();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (setUp == u"open") {
        QVERIFY(QDir().mkpath(m_folder));
        QVERIFY(QFile::setPermissions(m_folder, OwnerOnly | QFileDevice::ReadOther | QFileDevice::ExeOther |
                                                    QFileDevice::ReadGroup | QFileDevice::ExeGroup));
    } else if (setUp == u"locked") {
        QVERIFY(QDir().mkpath(m_folder));
        // The lock lies beside the folder under the same name with ".lock" added, and is held
        // until the test ends because otherProgram outlives the keeper.
        otherProgram = std::make_unique<QLockFile>(m_folder + QStringLiteral(".lock"));
        QVERIFY(otherProgram->tryLock());
    } else if (setUp == u"link") {
        // Even with a login in it, from an older run that followed the link.
        const QString target = m_dir->filePath(QStringLiteral("shared"));
        QVERIFY(QDir().mkpath(target));
        QVERIFY(QFile::setPermissions(target, OwnerOnly | QFileDevice::ReadOther | QFileDevice::ExeOther |
                                                  QFileDevice::ReadGroup | QFileDevice::ExeGroup));
        QVERIFY(writeFile(target + QStringLiteral("/cookies"), "unb=2200012345; domain=.taobao.com; path=/\n"));
        QVERIFY(QDir().mkpath(QFileInfo(m_folder).absolutePath()));
        QVERIFY(QFile::link(target, m_folder));
    }
    FakeCookies browser;
    LoginKeeper keeper(browser, m_folder);

    keeper.restore();
    // Ticking after the failed restore() must not get round the problem: the box stays unticked in
    // the rows that name one.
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
        // Gives a save scheduled by that cookie time to happen before the folder is examined.
        QTest::qWait(LoginKeeper::SaveDelayMs + 100);
        QVERIFY(browser.put.isEmpty());
        if (setUp == u"link") {
            // Neither read, written into nor closed to others.
            QCOMPARE(contentOf(m_folder + QStringLiteral("/cookies")),
                     QByteArray("unb=2200012345; domain=.taobao.com; path=/\n"));
            QVERIFY(QFileInfo(QFileInfo(m_folder).symLinkTarget()).permissions() & QFileDevice::ReadOther);
        } else {
            QVERIFY(!QFileInfo::exists(m_folder + QStringLiteral("/cookies")));
        }
    }
}

void TestLoginKeeper::unusableLoginFile_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::newRow("a link to a file with a login") << QStringLiteral("link");
    QTest::newRow("a named pipe") << QStringLiteral("pipe");
    QTest::newRow("a folder") << QStringLiteral("folder");
    QTest::newRow("larger than a login") << QStringLiteral("large");
}

void TestLoginKeeper::unusableLoginFile()
{
    QFETCH(QString, setUp);
    // Valid until 2100, so a keeper that did read this text would put the cookie back and fail the
    // test. Expiry cannot hide the mistake.
    const QByteArray login = "unb=2200012345; expires=Fri, 01-Jan-2100 00:00:00 GMT; domain=.taobao.com; path=/\n";
    const QString target = m_dir->filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(m_folder));
    QVERIFY(QFile::setPermissions(m_folder, OwnerOnly));
    // A writer at the pipe's other end, once the keeper opens it: a keeper that waits for one gets a
    // login through it.
    std::unique_ptr<QThread> writer;
    if (setUp == u"link") {
        QVERIFY(writeFile(target, login));
        // Readable by others on purpose: the last check looks for that permission to see that the
        // keeper did not change the mode through the link.
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ReadOther | QFileDevice::ReadGroup));
        QVERIFY(QFile::link(target, cookiesPath()));
    } else if (setUp == u"pipe") {
        QCOMPARE(::mkfifo(QFile::encodeName(cookiesPath()).constData(), 0600), 0);
        // If the reader closes before the write, the signal would end the whole test program.
        // Ignored, it becomes a failed write in the thread.
        std::signal(SIGPIPE, SIG_IGN);
        const QByteArray pipe = QFile::encodeName(cookiesPath());
        writer.reset(QThread::create([pipe, login] {
            // Blocks until someone opens the pipe for reading, which is why this runs in a thread
            // of its own.
            const int fd = ::open(pipe.constData(), O_WRONLY | O_CLOEXEC);
            if (fd >= 0) {
                [[maybe_unused]] const ssize_t written = ::write(fd, login.constData(), size_t(login.size()));
                ::close(fd);
            }
        }));
        writer->start();
    } else if (setUp == u"folder") {
        QVERIFY(QDir().mkpath(cookiesPath()));
    } else if (setUp == u"large") {
        // A valid login comes first and the filling takes the file over the limit by exactly the
        // login's length. A keeper that read only the beginning would still find the login.
        QVERIFY(writeFile(cookiesPath(), login + QByteArray(LoginKeeper::MaxFileBytes, '#')));
    }
    FakeCookies browser;
    LoginKeeper keeper(browser, m_folder);

    keeper.restore();

    if (writer) {
        // The writer's open waits for a reader; one that never came is given one now.
        const int reader = ::open(QFile::encodeName(cookiesPath()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        // The reader is kept open until the thread has finished, as its open and write depend on
        // one being there.
        QVERIFY(writer->wait(20000));
        ::close(reader);
    }
    QVERIFY(browser.put.isEmpty());
    QVERIFY(!keeper.isKept());
    QCOMPARE(keeper.problem(), QStringLiteral("保存的登录文件无效，已忽略"));
    if (setUp == u"link") {
        // Ticked again: nothing is written through the link, and what it leads to keeps its mode.
        keeper.setKept(true);
        browser.setBySite(loginCookies().constFirst());
        // The refusal may come only with the delayed save, so the message is waited for.
        QTRY_VERIFY(keeper.problem().contains(QStringLiteral("不是普通文件")));
        QCOMPARE(contentOf(target), login);
        QVERIFY(QFileInfo(target).permissions() & QFileDevice::ReadOther);
    }
}

void TestLoginKeeper::fullDiskKeepsTheEarlierFile()
{
    const QString disk = m_dir->filePath(QStringLiteral("disk"));
    m_mount = Mount::smallDisk(disk, "256k");
    if (!m_mount) {
        QSKIP("no small disk can be mounted here (needs root)");
    }
    // Moves the login to the small disk for this test; init() sets the path again for the next
    // one.
    m_folder = disk + QStringLiteral("/Korvela/login");
    FakeCookies browser;
    LoginKeeper keeper(browser, m_folder);
    keepLogin(browser, keeper);
    const QByteArray earlier = contentOf(cookiesPath());
    {
        QFile filler(disk + QStringLiteral("/filler"));
        // Unbuffered, so each write reports at once whether the disk took it. With a buffer the
        // failure would surface only on flushing.
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        // Ends at the first short or failed write: 256k holds at most 64 blocks of 4096 bytes. The
        // file stays after closing, so the disk remains full.
        while (filler.write(block) == block.size()) {
        }
    }

    // A changed login forces another save, now with no room for it.
    browser.setBySite(cookie("t", "more", QStringLiteral(".taobao.com"), 30));

    QTRY_VERIFY_WITH_TIMEOUT(!keeper.problem().isEmpty(), 20000);
    QCOMPARE(keeper.problem(), QStringLiteral("未能保存登录：磁盘已满"));
    // The earlier file has to be unchanged to the byte, so a save may not begin by truncating it:
    // on a full disk that would lose the old login as well as the new one.
    QCOMPARE(contentOf(cookiesPath()), earlier);
    QVERIFY(keeper.isKept());
}

// Runs without a display but with an application object, which the timers and the waiting checks
// need for their events.
QTEST_GUILESS_MAIN(TestLoginKeeper)
#include "tst_loginkeeper.moc"
