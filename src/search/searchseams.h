#pragma once

#include <QString>
#include <QUrl>
#include <QVector>

#include <optional>

class QWidget;

// What a search needs of the hidden browser, the title list and the status bar, so that the rules
// and the search's life run against the real widgets and engine in the program and against
// stand-ins in their tests.

// One link of a loaded document as the harvest reads it.
struct LinkRecord
{
    QString href;
    QString innerText;
};

// Every link of one document, with the id our page script gave that document (empty where the
// script never ran, as in an error page).
struct LinkSnapshot
{
    QString document;
    QVector<LinkRecord> links;
    // The engine's own page for a load that got no answer stands in the document's place.
    bool errorPage = false;
};

// How a main-frame load ended.
struct LoadEnd
{
    enum class Outcome {
        Succeeded,
        Stopped,   // stopped, or replaced by another navigation
        HttpError, // an answer with an error status; httpStatus holds it
        NoAnswer,  // no answer at all: name not resolved, refused, reset, timed out, certificate refused
    };
    QUrl url;
    Outcome outcome = Outcome::Succeeded;
    int httpStatus = 0;
};

// What the browser reports, as it happens. Reports of the page script carry the id of the
// document they come from; only that script can raise them.
class BrowserEvents
{
public:
    virtual ~BrowserEvents() = default;

    // Main-frame loads of pages (never of the blank page).
    virtual void loadStarted(const QUrl &url) = 0;
    virtual void loadEnded(const LoadEnd &end) = 0;
    // The main frame's address changed, by a load or within its document.
    virtual void addressChanged(const QUrl &url) = 0;
    // A document was created for an answer (its body has begun) and, later, parsed.
    virtual void documentCreated(const QString &document) = 0;
    virtual void documentReady(const QString &document) = 0;
    virtual void linksChanged(const QString &document) = 0;
    // The answer to readLinks(readId); none when there was no document to read.
    virtual void linksRead(quint64 readId, const std::optional<LinkSnapshot> &snapshot) = 0;
    // A frame of the page goes to a verification address.
    virtual void verificationFrameSeen() = 0;
    virtual void rendererGone() = 0;
    // Set *cancel to refuse the new window.
    virtual void newWindowRequested(bool *cancel) = 0;
};

// The browser as the program uses it, whatever engine is behind it. Refusals throw the browser's
// own error type.
class BrowserControl
{
public:
    virtual ~BrowserControl() = default;

    // Where the reports go; one receiver at a time.
    virtual void setEvents(BrowserEvents *events) = 0;

    // Loads address (http, https or the blank page) in the main frame; the program leaves the page
    // it is on, and the page may not hold it there.
    virtual void Navigate(const QString &address) = 0;
    // Stops the main document's load.
    virtual void Stop() = 0;
    // Asks for every link of the current document, answered later through linksRead(readId, …).
    virtual void readLinks(quint64 readId) = 0;
    virtual QUrl currentUrl() const = 0;

    // While silent the page shows no dialog; a lent view shows the page's dialogs all the same.
    virtual bool Silent() const = 0;
    virtual void setSilent(bool silent) = 0;

    // The live page for the wall window, ready for the user's input, until it is returned.
    virtual QWidget *lendView() = 0;
    virtual void returnView() = 0;
    virtual bool isViewLent() const = 0;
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
