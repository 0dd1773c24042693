#pragma once

#include "cdpchannel.h"
#include "chromiumprocess.h"
#include "logincookies.h"
#include "searchseams.h"

#include <QJsonArray>
#include <QObject>
#include <QUrl>

#include <memory>

class ChromiumCookies;
class ChromiumGuards;
class ChromiumPage;

// The hidden browser over Debian's chromium: the browser program, its page, what it refuses and
// its cookies, as one SearchBrowser and BrowserCookies. Commands given while the browser starts
// wait for it.
//
// At a wall the user works in the browser's own window, where he sees its address bar and
// security state: while the search says the page is shown, the same profile runs visible at the
// page's address, with the search's cookies; once it is no longer shown, headless again, with
// the window's cookies, at the page the wall led to. The user's close of that window ends the
// browser; it is told as wallClosed(), and the next search gets a headless browser.
class ChromiumBrowser final : public QObject, public SearchBrowser, public BrowserCookies, private CdpChannel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChromiumBrowser)

public:
    explicit ChromiumBrowser(QObject *parent = nullptr);
    ~ChromiumBrowser() override;

    // Starts the browser for the search, without a window.
    void start(const ChromiumProcess::Options &options = {});
    const ChromiumProcess::Options &startOptions() const { return m_options; }
    // The size of the window the page is shown in at a wall, and of the screen it is on.
    void setWallWindow(const QSize &window, const QSize &screen);
    // The user's browser window is up (or not).
    bool isPageWindowShown() const { return m_shown && m_switch == Switch::None && isReady(); }
    bool isReady() const;
    ChromiumProcess &process() { return *m_process; }
    // The page's DevTools session, for tests that run scripts in the page itself.
    QString pageSession() const;

    // SearchBrowser
    void setEvents(PageEvents *events) override;
    void open(quint64 navigation, const QString &address) override;
    void leave() override;
    void stop() override;
    void readLinks(quint64 readId) override;
    void setPageShown(bool shown) override;

    // BrowserCookies
    void setCookieEvents(CookieEvents *events) override;
    void putCookie(const QNetworkCookie &cookie) override;
    void deleteAllCookies() override;

signals:
    // The page takes commands.
    void ready();
    // The browser could not be started, or ended: text says why, for the seller.
    void failed(const QString &text);
    // The user closed the window the page was shown in.
    void wallClosed();

private:
    class Events;

    // CdpChannel: whatever browser runs now.
    quint64 send(const QString &method, const QJsonObject &params, const QString &sessionId, Reply done,
                 int timeoutMs) override;
    enum class Switch { None, ToVisible, ToHeadless };
    void switchTo(Switch to);
    void handleStarted();
    void handleGone();
    void attachPage();
    void handleEvent(const QString &method, const QJsonObject &params, const QString &sessionId);

    ChromiumProcess::Options m_options;
    ChromiumProcess::Options m_wallOptions;
    bool m_shown = false;
    // The browser running (or starting) has a window.
    bool m_startedVisible = false;
    // A planned restart in the other mode, with what the page carries across it.
    Switch m_switch = Switch::None;
    QJsonArray m_carriedCookies;
    QUrl m_carriedAddress;
    bool m_leaveAsked = false;
    QString m_pageTarget;
    // The window's browser ended unplanned; its exit is awaited to tell a close from a crash.
    bool m_awaitedExit = false;
    std::unique_ptr<ChromiumProcess> m_process;
    std::unique_ptr<ChromiumPage> m_page;
    std::unique_ptr<ChromiumGuards> m_guards;
    std::unique_ptr<ChromiumCookies> m_cookies;
    std::unique_ptr<Events> m_events;
};
