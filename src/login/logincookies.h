#pragma once

#include <QNetworkCookie>

// What keeping a login needs of the browser: its cookies, whatever engine keeps them.

class CookieEvents
{
public:
    virtual ~CookieEvents() = default;
    // A site (or putCookie) set cookie; a cookie of the same name, domain and path is replaced.
    virtual void cookieAdded(const QNetworkCookie &cookie) = 0;
    virtual void cookieRemoved(const QNetworkCookie &cookie) = 0;
};

class BrowserCookies
{
public:
    virtual ~BrowserCookies() = default;
    // Where the reports go; one receiver at a time.
    virtual void setCookieEvents(CookieEvents *events) = 0;
    // Sets cookie in the browser as its site would have. A domain with a leading dot is the cookie's
    // domain; one without is the one host it belongs to alone, as the engine reports such a cookie.
    virtual void putCookie(const QNetworkCookie &cookie) = 0;
    virtual void deleteAllCookies() = 0;
};
