#pragma once

#include <QMetaType>
#include <QString>

class QUrl;

// What stands between a search and its results.
enum class WallKind {
    None,
    Login,        // a login page
    Verification, // a slider or captcha, as a page or as a frame of the results page
};

/// True when address is that of a verification page: it holds "_____tmd_____" or "/punish".
bool isVerificationAddress(const QUrl &address);

/// True when address is a login page: its host begins with "login." or its path holds "login".
bool isLoginAddress(const QUrl &address);

/// True when address is on the host of other (letter case ignored).
bool isOnHost(const QUrl &address, const QUrl &other);

/// True when address is a page of the search's own site: http(s) on one of the marketplace's hosts,
/// or on the host searchAddress names.
bool isSearchSite(const QUrl &address, const QUrl &searchAddress);

/// True when address is a web page off the search's site: where a search page may be sent by
/// anyone on the way (a network's own login page, a filter), and nothing of which is the search's.
bool isElsewhere(const QUrl &address, const QUrl &searchAddress);

/// The wall a search that found no title stands on. page is where the main frame is,
/// searchAddress where the search was sent; verificationFrameSeen says whether the page opened a
/// frame on a verification address of the search's site. Only a page of the search's site is a
/// wall: a login form elsewhere is someone else's. Another host is no wall by itself.
WallKind wallKindOf(const QUrl &page, const QUrl &searchAddress, bool verificationFrameSeen);

// Where the user is typing, as an address bar shows it.
struct PageOrigin
{
    QString host;   // the host and any port; an international name in its ASCII form
    bool encrypted; // https
};

/// The origin of the page shown in the wall window.
PageOrigin pageOriginOf(const QUrl &page);

Q_DECLARE_METATYPE(WallKind)
