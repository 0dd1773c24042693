#pragma once

#include "logincookies.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QLockFile;

/// Keeps the marketplace's login on disk, only while the seller asks for it: the choice is the
/// stored login itself (its file), so there is no setting beside it. The browser stays off the
/// record; the keeper follows the marketplace's cookies (no other site's) and writes them to one file
/// in a folder only its user can read, and sets them back at the next start. One program at a time
/// keeps a folder; another one runs off the record and says so. Switching waits for the end of a
/// running search, so a login made in that search is carried over; a keeper that goes carries out
/// a switch still waiting. Nothing at the login's place that the keeper did not make (a link, a
/// pipe) is read, written, changed or removed.
class LoginKeeper final : public QObject, public CookieEvents
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginKeeper)

public:
    // Cookie changes come in bursts; they are written once the burst is over.
    static constexpr int SaveDelayMs = 300;
    // A kept login is a few kilobytes; a larger file is not one.
    static constexpr qint64 MaxFileBytes = 4 * 1024 * 1024;

    /// folder is where a kept login lives; nothing is created there until the seller asks.
    LoginKeeper(BrowserCookies &browser, const QString &folder, QObject *parent = nullptr);
    ~LoginKeeper() override;

    /// The folder of the program's kept login, in the user's application data.
    static QString defaultFolder();

    /// Sets a kept login back into the browser; before the first search.
    void restore();

    /// The seller's choice, as the check box shows it (a switch waiting for a search's end too).
    bool isKept() const { return m_wanted; }
    void setKept(bool kept);
    /// While a search runs, a switch waits for its end.
    void setSearchRunning(bool running);

    /// The marketplace's login cookie is in the browser.
    bool isLoggedIn() const;
    /// Removes the login from the browser and from disk, kept or not; a login another program keeps
    /// stays where it is.
    void logOutAndClear();

    /// Why the login cannot be kept ("未能保存登录：…"), read or cleared, or empty.
    QString problem() const { return m_problem; }

    // CookieEvents
    void cookieAdded(const QNetworkCookie &cookie) override;
    void cookieRemoved(const QNetworkCookie &cookie) override;

signals:
    /// The choice, the login or the problem changed.
    void changed();

private:
    QString cookieFile() const;
    // The folder ready for writing and ours alone; false with the problem set otherwise.
    bool openFolder();
    void apply(bool kept);
    void save();
    // Removes the kept login if it is ours, and says so where it stays on disk.
    void clearKept();
    void setProblem(const QString &problem);

    BrowserCookies &m_browser;
    const QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    // The marketplace's cookies by name, domain and path, as the browser keeps them.
    QHash<QString, QNetworkCookie> m_cookies;
    // On disk now, and what the seller asked for.
    bool m_kept = false;
    bool m_wanted = false;
    bool m_searchRunning = false;
    QTimer m_saveTimer;
    QString m_problem;
};
