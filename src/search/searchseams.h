#pragma once

#include <QString>

// What a search needs of the hidden browser, the title list and the status bar, so that the rules
// run against the real widgets in the program and against stand-ins in their tests.

// One link of a loaded document as the harvest reads it.
struct LinkRecord
{
    QString href;
    QString innerText;
};

// The hidden browser. Reads throw (the browser's own error type) when the
// document or the link asked for is not there; the harvest's guard treats every throw alike.
class BrowserControl
{
public:
    virtual ~BrowserControl() = default;

    virtual void Navigate(const QString &address) = 0;
    virtual bool Busy() const = 0;

    virtual int linksLength() const = 0;
    virtual QString linkHref(int index) const = 0;
    virtual QString linkInnerText(int index) const = 0;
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
