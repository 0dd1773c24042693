#include "loginkeeper.h"

#include "marketplacehosts.h"
#include "wholefile.h"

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

// What stands at a path, a link being a link whatever it leads to.
enum class Entry { None, Folder, File, Other };

Entry entryAt(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        return Entry::Other;
    }
    if (!info.exists()) {
        return Entry::None;
    }
    if (info.isDir()) {
        return Entry::Folder;
    }
    return info.isFile() ? Entry::File : Entry::Other;
}

bool isUnexpired(const QNetworkCookie &cookie, const QDateTime &now)
{
    return cookie.isSessionCookie() || cookie.expirationDate() > now;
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
    m_browser.setCookieEvents(nullptr);
    // The program ends, and any search with it: a switch that waited for the search is carried out.
    if (m_wanted != m_kept) {
        apply(m_wanted);
    } else if (m_saveTimer.isActive()) {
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
    // A folder with no login file in it keeps nothing, whatever else it holds.
    const Entry folder = entryAt(m_folder);
    if (folder == Entry::None || (folder == Entry::Folder && entryAt(cookieFile()) == Entry::None)) {
        return;
    }
    m_wanted = true;
    if (!openFolder()) {
        m_wanted = false;
        emit changed();
        return;
    }
    const std::optional<QByteArray> text = readRegularFile(cookieFile(), MaxFileBytes);
    if (!text) {
        m_wanted = false;
        m_lock.reset();
        setProblem(QCoreApplication::translate("LoginKeeper", "保存的登录文件无效，已忽略"));
        emit changed();
        return;
    }
    m_kept = true;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QList<QByteArray> lines = text->split('\n');
    for (const QByteArray &line : lines) {
        const QList<QNetworkCookie> cookies = QNetworkCookie::parseCookies(line);
        for (const QNetworkCookie &cookie : cookies) {
            if (isMarketplaceHost(cookie.domain()) && isUnexpired(cookie, now)) {
                m_browser.putCookie(cookie);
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
    if (!kept) {
        m_kept = false;
        m_saveTimer.stop();
        clearKept();
        return;
    }
    if (!openFolder()) {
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
        if (QString::fromUtf8(cookie.name()) == LoginCookieName && !cookie.value().isEmpty()) {
            return true;
        }
    }
    return false;
}

void LoginKeeper::logOutAndClear()
{
    m_browser.deleteAllCookies();
    m_cookies.clear();
    m_saveTimer.stop();
    m_kept = false;
    m_wanted = false;
    clearKept();
    emit changed();
}

void LoginKeeper::cookieAdded(const QNetworkCookie &cookie)
{
    // Only the marketplace's login is asked for: no other site's cookie reaches the disk.
    if (!isMarketplaceHost(cookie.domain())) {
        return;
    }
    m_cookies.insert(keyOf(cookie), cookie);
    if (m_kept) {
        m_saveTimer.start();
    }
    if (QString::fromUtf8(cookie.name()) == LoginCookieName) {
        emit changed();
    }
}

void LoginKeeper::cookieRemoved(const QNetworkCookie &cookie)
{
    if (!m_cookies.remove(keyOf(cookie))) {
        return;
    }
    if (m_kept) {
        m_saveTimer.start();
    }
    if (QString::fromUtf8(cookie.name()) == LoginCookieName) {
        emit changed();
    }
}

bool LoginKeeper::openFolder()
{
    if (m_lock && m_lock->isLocked()) {
        return true;
    }
    const QFileInfo info(m_folder);
    // A link to a folder is not the program's folder: refused, never written into nor its mode changed.
    const Entry entry = entryAt(m_folder);
    if (entry == Entry::File || entry == Entry::Other) {
        setProblem(saveProblem(QCoreApplication::translate("LoginKeeper", "%1 不是文件夹").arg(m_folder)));
        return false;
    }
    if (entry == Entry::None && (!QDir().mkpath(info.absolutePath()) || !QDir().mkdir(m_folder, OwnerOnlyFolder))) {
        setProblem(saveProblem(QCoreApplication::translate("LoginKeeper", "无法创建 %1").arg(m_folder)));
        return false;
    }
#ifdef Q_OS_UNIX
    // The login is as good as the password: nobody but its user may read it.
    const QFileInfo folder(m_folder);
    if (folder.permissions() & OthersAny) {
        if (folder.ownerId() != uint(::getuid()) || !QFile::setPermissions(m_folder, OwnerOnlyFolder)) {
            setProblem(saveProblem(QCoreApplication::translate("LoginKeeper", "%1 可被他人读取").arg(m_folder)));
            return false;
        }
    }
#endif
    auto lock = std::make_unique<QLockFile>(m_folder + QStringLiteral(".lock"));
    if (!lock->tryLock()) {
        if (lock->error() == QLockFile::LockFailedError) {
            setProblem(
                QCoreApplication::translate("LoginKeeper", "另一个Korvela正在使用保存的登录：本次运行不保存登录"));
        } else {
            setProblem(saveProblem(QCoreApplication::translate("LoginKeeper", "无法写入 %1").arg(info.absolutePath())));
        }
        return false;
    }
    m_lock = std::move(lock);
    return true;
}

void LoginKeeper::save()
{
    m_saveTimer.stop();
    if (!m_kept) {
        return;
    }
    const QString path = cookieFile();
    // QSaveFile writes through a link to its target: what is not a file of ours stays untouched.
    if (entryAt(path) == Entry::Other) {
        setProblem(saveProblem(QCoreApplication::translate("LoginKeeper", "%1 不是普通文件").arg(path)));
        return;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QByteArray text;
    for (const QNetworkCookie &cookie : std::as_const(m_cookies)) {
        if (isUnexpired(cookie, now)) {
            text += cookie.toRawForm(QNetworkCookie::Full) + '\n';
        }
    }
    // Written whole to a new file, then put in place: never half a login on disk.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        qCWarning(lcLogin) << "cannot write the kept login:" << file.errorString();
        setProblem(saveProblem(file.errorString()));
        return;
    }
    if (const std::optional<QString> why = commitWritten(file)) {
        qCWarning(lcLogin) << "cannot write the kept login:" << *why;
        setProblem(saveProblem(*why));
        return;
    }
    setProblem({});
}

void LoginKeeper::clearKept()
{
    const QString path = cookieFile();
    if (!m_lock) {
        if (entryAt(m_folder) == Entry::None) {
            setProblem({});
            return;
        }
        auto lock = std::make_unique<QLockFile>(m_folder + QStringLiteral(".lock"));
        if (!lock->tryLock()) {
            // Another program's kept login is not ours to take away, and its notice here stays.
            if (lock->error() != QLockFile::LockFailedError) {
                setProblem(QCoreApplication::translate("LoginKeeper", "未能清除保存的登录：%1").arg(path));
            }
            return;
        }
        m_lock = std::move(lock);
    }
    // Only the program's own file in its own folder goes; a link there, or what it leads to, stays.
    if (entryAt(m_folder) == Entry::Folder && entryAt(path) == Entry::File) {
        QFile::remove(path);
    }
    const QFileInfo left(path);
    if (left.exists() || left.isSymLink()) {
        setProblem(QCoreApplication::translate("LoginKeeper", "未能清除保存的登录：%1").arg(path));
    } else {
        // Goes only when empty: anything else in it is not the program's.
        QDir().rmdir(m_folder);
        setProblem({});
    }
    m_lock.reset();
}

void LoginKeeper::setProblem(const QString &problem)
{
    if (problem != m_problem) {
        m_problem = problem;
        emit changed();
    }
}
