#pragma once

#include <QString>
#include <QUrl>
#include <QVector>

#include <optional>

// What a search needs of the hidden browser, so that the rules and the search's life run against
// the real engine in the program and against stand-ins in their tests. How the page is put before
// the user at a wall is the browser's and the wall presenter's (viewloan.h); this library knows no
// widget.

// One link of a loaded document as the harvest reads it.
struct LinkRecord
{
    QString href;
    QString innerText;

    friend bool operator==(const LinkRecord &a, const LinkRecord &b)
    {
        return a.href == b.href && a.innerText == b.innerText;
    }
    friend bool operator!=(const LinkRecord &a, const LinkRecord &b) { return !(a == b); }
};

// Every link of one document, with the id our page script gave that document (empty where the
// script never ran).
struct LinkSnapshot
{
    QString document;
    QVector<LinkRecord> links;
    // Where the document is, as it says itself; empty when not told.
    QUrl address = {};
};

// A main-frame load of a page (never of the blank page between pages). navigation is the id the
// program gave the load with open(), or 0 for a load the page or the user began.
struct LoadStart
{
    quint64 navigation = 0;
    QUrl url;
};

// How a main-frame load ended.
struct LoadEnd
{
    enum class Outcome {
        Succeeded,
        Stopped,   // stopped, replaced by another navigation, or never became a page (an empty answer, a download)
        HttpError, // an answer with an error status; httpStatus holds it
        NoAnswer,  // no answer at all: name not resolved, refused, reset, timed out, certificate refused
    };
    quint64 navigation = 0;
    QUrl url;
    Outcome outcome = Outcome::Succeeded;
    int httpStatus = 0;
};

// What the browser reports, as it happens, each in a turn of the event loop of its own. Loads come
// in pairs: every start is followed by exactly one end of the same load before the next start, and
// a navigation of the program's starts at most once. Reports of the page script carry the id of
// the document they come from; only that script can raise them. Facts only: what they mean for a
// search is the search's to decide, and the engine's own quirks never reach it.
class PageEvents
{
public:
    virtual ~PageEvents() = default;

    virtual void loadStarted(const LoadStart &start) = 0;
    virtual void loadEnded(const LoadEnd &end) = 0;
    // The page on screen is now at url: a load committed to it, or the document moved within itself.
    virtual void addressChanged(const QUrl &url) = 0;
    // A document was created for an answer (its body has begun) and, later, parsed.
    virtual void documentCreated(const QString &document) = 0;
    virtual void documentReady(const QString &document) = 0;
    virtual void linksChanged(const QString &document) = 0;
    // The answer to readLinks(readId), exactly one for each read: none when there was no document
    // to read, or the document never answered (one that answered a read before is awaited).
    virtual void linksRead(quint64 readId, const std::optional<LinkSnapshot> &snapshot) = 0;
    // The engine shows its own page in place of url's, which got no answer. Its end may have been
    // told otherwise (stopped, succeeded).
    virtual void errorPageShown(const QUrl &url) = 0;
    // A frame of the page goes to a verification address, frame.
    virtual void verificationFrameSeen(const QUrl &frame) = 0;
    virtual void rendererGone() = 0;
    // The page asked for a new window (a popup, a link to a new tab, to url where told); the
    // browser refused it, as it refuses every one.
    virtual void newWindowRefused(const QUrl &url) = 0;
};

// The hidden browser as a search drives it, whatever engine is behind it. Refusals throw the
// browser's own error type.
class SearchBrowser
{
public:
    virtual ~SearchBrowser() = default;

    // Where the reports go; one receiver at a time.
    virtual void setEvents(PageEvents *events) = 0;

    // Leaves the page for the blank one, then loads address (http or https) in the main frame as
    // the load navigation. The page may not hold the program on it. Of the blank step nothing is
    // reported.
    virtual void open(quint64 navigation, const QString &address) = 0;
    // Leaves the page for the blank one: nothing runs or loads after a search.
    virtual void leave() = 0;
    // Stops the main document while it still arrives. A parsed document is left alone: what it
    // still loads is images and the page's own requests for more results, which a stop would
    // cancel too. Nothing is reported of a load stopped before it began.
    virtual void stop() = 0;
    // Asks for every link of the current document, answered later through linksRead(readId, …).
    virtual void readLinks(quint64 readId) = 0;
    // The search's word that the user sees the page and works on it (whoever shows it): its dialogs
    // show, its input is taken, and it may be left at his word.
    virtual void setPageShown(bool shown) = 0;
};

// The title list as the search sees it: logical lines, one title each.
class TitleList
{
public:
    virtual ~TitleList() = default;

    // Raises no change notice.
    virtual void clear() = 0;
    virtual int lineCount() const = 0;
    // Index of the first line equal to text, letter case ignored; -1 if none.
    virtual int findLine(const QString &text) const = 0;
    // Raises the change notice once the line is in place.
    virtual void appendLine(const QString &text) = 0;
    // Scrolls to the first line without moving the caret.
    virtual void scrollToTop() = 0;
};

class StatusPanels
{
public:
    enum Panel { ActivityPanel = 0, TotalPanel = 1 };

    virtual ~StatusPanels() = default;
    virtual void setPanelText(Panel panel, const QString &text) = 0;
};
