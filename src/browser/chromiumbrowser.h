#pragma once

#include "cdpchannel.h"
#include "chromiumprocess.h"
#include "logincookies.h"
#include "searchseams.h"

#include <QObject>

#include <memory>

class ChromiumCookies;
class ChromiumGuards;
class ChromiumPage;

// The hidden browser over Debian's chromium: the browser program, its page, what it refuses and
// its cookies, as one SearchBrowser and BrowserCookies. Commands given while the browser starts
// wait for it.
class ChromiumBrowser final : public QObject, public SearchBrowser, public BrowserCookies, private CdpChannel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChromiumBrowser)

public:
    explicit ChromiumBrowser(QObject *parent = nullptr);
    ~ChromiumBrowser() override;

    // Starts the browser for the search, without a window.
    void start(const ChromiumProcess::Options &options = {});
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

private:
    class Events;

    // CdpChannel: whatever browser runs now.
    quint64 send(const QString &method, const QJsonObject &params, const QString &sessionId, Reply done,
                 int timeoutMs) override;
    void handleStarted();
    void handleEvent(const QString &method, const QJsonObject &params, const QString &sessionId);

    ChromiumProcess::Options m_options;
    std::unique_ptr<ChromiumProcess> m_process;
    std::unique_ptr<ChromiumPage> m_page;
    std::unique_ptr<ChromiumGuards> m_guards;
    std::unique_ptr<ChromiumCookies> m_cookies;
    std::unique_ptr<Events> m_events;
};
