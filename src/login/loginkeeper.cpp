/*
 * Mirrors the browser's cookies in m_cookies and, while m_kept is true, writes them to disk after
 * a short delay. m_wanted is the seller's choice and m_kept what is in force; a switch made during
 * a search leaves them apart until setSearchRunning(false) calls apply. openFolder has to succeed
 * before m_kept turns true, because it prepares the folder and takes the lock that save relies on;
 * removeFolder undoes both.
 */
#include "loginkeeper.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcLogin, "korvela.login", QtWarningMsg)

namespace {
// The cookie the marketplace sets for its whole domain once a member has logged in.
const QString LoginCookieName = QStringLiteral("unb");
const QString MarketplaceDomain = QStringLiteral("taobao.com");

constexpr QFileDevice::Permissions OwnerOnlyFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                                     QFileDevice::WriteUser | QFileDevice::ExeUser;
constexpr QFileDevice::Permissions OthersAny = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                               QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                               QFileDevice::WriteOther | QFileDevice::ExeOther;

QString keyOf(const QNetworkCookie &cookie)
{
    // The line breaks keep the parts apart: name "ab" with domain "c" and name "a" with domain
    // "bc" get different keys.
    return QString::fromUtf8(cookie.name()) + u'\n' + cookie.domain() + u'\n' + cookie.path();
}

QString saveProblem(const QString &why)
{
    return QCoreApplication::translate("LoginKeeper", "未能保存登录：%1").arg(why);
}
} // namespace

LoginKeeper::LoginKeeper(BrowserCookies &browser, const QString &folder, QObject *parent)
    : QObject(parent), m_browser(browser), m_folder(QDir::cleanPath(folder))
{
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(SaveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &LoginKeeper::save);
    // Listens from the start, kept or not, so m_cookies already holds the login when keeping is
    // switched on later.
    m_browser.setCookieEvents(this);
}

LoginKeeper::~LoginKeeper()
{
    // The browser is held by reference and must outlive the keeper; it must not report to a
    // destroyed one.
    m_browser.setCookieEvents(nullptr);
    // A running timer means changes that are not on disk yet.
    if (m_saveTimer.isActive()) {
        save();
    }
}

QString LoginKeeper::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/login");
}

QString LoginKeeper::cookieFile() const
{
    return m_folder + QStringLiteral("/cookies");
}

void LoginKeeper::restore()
{
    // exists() follows a link, so a dangling one counts as missing; the second test sends it on to
    // openFolder, which reports the problem.
    if (!QFileInfo::exists(m_folder) && !QFileInfo(m_folder).isSymLink()) {
        return;
    }
    m_wanted = true;
    if (!openFolder()) {
        m_wanted = false;
        emit changed();
        return;
    }
    // Set before the cookies go back, so their reports through cookieAdded start the save timer.
    m_kept = true;
    QFile file(cookieFile());
    if (file.open(QIODevice::ReadOnly)) {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // One cookie per line, as save writes them; the empty piece after the last line break
        // yields no cookie.
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (const QByteArray &line : lines) {
            const QList<QNetworkCookie> cookies = QNetworkCookie::parseCookies(line);
            for (const QNetworkCookie &cookie : cookies) {
                // A session cookie has no expiry date and would fail the comparison, so it is let
                // through by name.
                if (cookie.isSessionCookie() || cookie.expirationDate() > now) {
                    m_browser.putCookie(cookie);
                }
            }
        }
    }
    emit changed();
}

void LoginKeeper::setKept(bool kept)
{
    // Compared with the choice, not with what is in force: on and off again within one search
    // leaves nothing to apply at its end.
    if (kept == m_wanted) {
        return;
    }
    m_wanted = kept;
    if (!m_searchRunning) {
        apply(kept);
    }
    emit changed();
}

void LoginKeeper::setSearchRunning(bool running)
{
    m_searchRunning = running;
    if (!running && m_wanted != m_kept) {
        apply(m_wanted);
        emit changed();
    }
}

void LoginKeeper::apply(bool kept)
{
    // Keeping ends and the timer stops before the folder goes, so no late save writes into it.
    if (!kept) {
        m_kept = false;
        m_saveTimer.stop();
        removeFolder();
        setProblem({});
        return;
    }
    if (!openFolder()) {
        // The choice falls back, so isKept() reads false while problem() tells why.
        m_wanted = false;
        return;
    }
    m_kept = true;
    setProblem({});
    save();
}

bool LoginKeeper::isLoggedIn() const
{
    for (const QNetworkCookie &cookie : m_cookies) {
        const QString domain = cookie.domain().startsWith(u'.') ? cookie.domain().mid(1) : cookie.domain();
        // The dot in the suffix matters: "x.taobao.com" matches, "xtaobao.com" does not.
        const bool marketplace = domain == MarketplaceDomain || domain.endsWith(u'.' + MarketplaceDomain);
        if (marketplace && QString::fromUtf8(cookie.name()) == LoginCookieName && !cookie.value().isEmpty()) {
            return true;
        }
    }
    return false;
}

void LoginKeeper::logOutAndClear()
{
    m_browser.deleteAllCookies();
    m_cookies.clear();
    // Stopped after the deletion, because removals reported during it, with m_kept still true,
    // start the timer.
    m_saveTimer.stop();
    m_kept = false;
    m_wanted = false;
    removeFolder();
    setProblem({});
    emit changed();
}

void LoginKeeper::cookieAdded(const QNetworkCookie &cookie)
{
    m_cookies.insert(keyOf(cookie), cookie);
    if (m_kept) {
        // start() begins the delay anew: changes at 0 and 200 ms give one write at 500 ms.
        m_saveTimer.start();
    }
    // isLoggedIn looks for this name alone, so other cookies need no signal.
    if (QString::fromUtf8(cookie.name()) == LoginCookieName) {
        emit changed();
    }
}

void LoginKeeper::cookieRemoved(const QNetworkCookie &cookie)
{
    m_cookies.remove(keyOf(cookie));
    if (m_kept) {
        m_saveTimer.start();
    }
    if (QString::fromUtf8(cookie.name()) == LoginCookieName) {
        emit changed();
    }
}

bool LoginKeeper::openFolder()
{
    // Holding the lock means the folder was prepared before.
    if (m_lock && m_lock->isLocked()) {
        return true;
    }
    const QFileInfo info(m_folder);
    if (info.exists() && !info.isDir()) {
        setProblem(saveProblem(QCoreApplication::translate("LoginKeeper", "%1 不是文件夹").arg(m_folder)));
        return false;
    }
    // The last folder gets its narrow permissions as it is created, so it does not stand open in
    // between.
    if (!info.exists() && (!QDir().mkpath(info.absolutePath()) || !QDir().mkdir(m_folder, OwnerOnlyFolder))) {
        setProblem(saveProblem(QCoreApplication::translate("LoginKeeper", "无法创建 %1").arg(m_folder)));
        return false;
    }
#ifdef Q_OS_UNIX
    // The login is as good as the password: nobody but its user may read it.
    const QFileInfo folder(m_folder);
    // A folder that was there before may be open to others: it is narrowed if this user owns it,
    // else refused.
    if (folder.permissions() & OthersAny) {
        if (folder.ownerId() != uint(::getuid()) || !QFile::setPermissions(m_folder, OwnerOnlyFolder)) {
            setProblem(saveProblem(QCoreApplication::translate("LoginKeeper", "%1 可被他人读取").arg(m_folder)));
            return false;
        }
    }
#endif
    // The lock file stands beside the folder, because inside it would keep rmdir from removing the
    // folder.
    auto lock = std::make_unique<QLockFile>(m_folder + QStringLiteral(".lock"));
    if (!lock->tryLock()) {
        // This error means that another holder has the lock; the others mean that the lock file
        // could not be made.
        if (lock->error() == QLockFile::LockFailedError) {
            setProblem(
                QCoreApplication::translate("LoginKeeper", "另一个Korvela正在使用保存的登录：本次运行不保存登录"));
        } else {
            setProblem(saveProblem(QCoreApplication::translate("LoginKeeper", "无法写入 %1").arg(info.absolutePath())));
        }
        return false;
    }
    // Held from here until removeFolder or the keeper's end.
    m_lock = std::move(lock);
    return true;
}

void LoginKeeper::save()
{
    m_saveTimer.stop();
    if (!m_kept) {
        return;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QByteArray text;
    for (const QNetworkCookie &cookie : std::as_const(m_cookies)) {
        if (cookie.isSessionCookie() || cookie.expirationDate() > now) {
            text += cookie.toRawForm(QNetworkCookie::Full) + '\n';
        }
    }
    // Written whole to a new file, then put in place: never half a login on disk.
    QSaveFile file(cookieFile());
    // Permissions are set before commit, so the file is never in place with wider ones; a failure
    // at any step leaves the former file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || !file.commit()) {
        qCWarning(lcLogin) << "cannot write the kept login:" << file.errorString();
        // m_kept stays true, so the next cookie change tries again.
        setProblem(saveProblem(file.errorString()));
        return;
    }
    setProblem({});
}

void LoginKeeper::removeFolder()
{
    if (!m_lock) {
        // Another program's kept login is not ours to take away.
        auto lock = std::make_unique<QLockFile>(m_folder + QStringLiteral(".lock"));
        // Without a folder there is nothing to guard, and the lock is not tried.
        if (QFileInfo::exists(m_folder) && !lock->tryLock()) {
            return;
        }
        m_lock = std::move(lock);
    }
    QFile::remove(cookieFile());
    // rmdir takes an empty folder only; one with other files in it stays.
    QDir().rmdir(m_folder);
    // Released last, so no other program takes the folder in the middle of the removal.
    m_lock.reset();
}

void LoginKeeper::setProblem(const QString &problem)
{
    if (problem != m_problem) {
        m_problem = problem;
        emit changed();
    }
}
