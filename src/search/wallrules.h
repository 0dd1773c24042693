#pragma once

#include <QMetaType>

class QUrl;

// What stands between a search and its results.
enum class WallKind {
    None,
    Login,        // a login page, mostly on another host
    Verification, // a slider or captcha, as a page or as a frame of the results page
};

/// True when address is that of a verification page: it holds "_____tmd_____" or "/punish".
bool isVerificationAddress(const QUrl &address);

/// The wall a search that found no title ended on. page is where the main frame ended,
/// searchAddress where the search was sent; verificationFrameSeen says whether the page opened a
/// frame on a verification address.
WallKind wallKindOf(const QUrl &page, const QUrl &searchAddress, bool verificationFrameSeen);

Q_DECLARE_METATYPE(WallKind)
