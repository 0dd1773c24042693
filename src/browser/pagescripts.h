#pragma once

#include "searchseams.h"

#include <QString>

#include <optional>

// The scripts our page runs in its isolated world, whatever engine runs them.
namespace PageScripts {

// Watches every main-frame document from its creation: reports "created <id>", "ready <id>" once
// the DOM is parsed, and "links <id>" when its links change, each by the JavaScript statement
// report with the message in `kind + ' ' + id` (e.g. "console.log(token + ' ' + kind + ' ' + id)").
QString watchScript(const QString &report);

// The links of the current document with the document's id, as JSON {"doc": id, "from": index,
// "count": n, "links": [[href, innerText], ...], "error": bool, "url": address}, the links being
// those from index on; the caller holds knownCount links of knownDocument, and the answer says
// where its own begin to differ (0 for another document). The id is empty where the watch script
// never ran; error is true on the engine's own error page.
QString linksScript(const QString &knownDocument, int knownCount);

struct Report
{
    enum class Kind { Created, Ready, LinksChanged };
    Kind kind;
    QString document;
};
// A message of the watch script ("<kind> <id>"); none for anything else.
std::optional<Report> reportOf(const QString &message);
} // namespace PageScripts

// The links of one document as our reads deliver them: each answer of linksScript() patches what
// the one before left.
class LinkReader
{
public:
    // The read to run next.
    QString script() const;
    // Takes an answer of script(). False when it cannot be applied to what is held (it answers a
    // reader that held more, or is no answer of ours): nothing is held then, and the next read
    // takes the whole document.
    bool apply(const QString &answer);
    // The links held, of the document last read.
    const LinkSnapshot &links() const { return m_held; }
    // The document last read is the engine's own error page.
    bool isErrorPage() const { return m_errorPage; }
    void clear();

private:
    LinkSnapshot m_held;
    bool m_errorPage = false;
};
