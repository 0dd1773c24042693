#include "pagescripts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace PageScripts {
namespace {
// A text as a JavaScript string literal.
QString jsonString(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}
} // namespace

// Runs at the creation of every main-frame document, in the isolated world: the page's scripts
// can neither see this source nor reach its functions. It reports the
// document's creation, once when the DOM is parsed, and whenever the links change: results are often drawn by script
// long after the load. Reports come at most every 100 ms; the browser coalesces further.
QString watchScript(const QString &report)
{
    return QStringLiteral(R"JS((function () {
  // The blank page between pages has nothing to report.
  if (location.href === 'about:blank') { return; }
  var id = Date.now().toString(36) + '-' + Math.random().toString(36).slice(2);
  window.korvelaDocument = id;
  function report(kind) { %1; }
  report('created');
  var selector = 'a[href],area[href]';
  // What the last read delivered, so the next one takes only what follows the first link that
  // changed: document.links in order, each delivered link with its index.
  var reads = { dirtyFrom: 0, index: new WeakMap(), last: null };
  window.korvelaReads = reads;
  function dirty(from) { if (from < reads.dirtyFrom) { reads.dirtyFrom = from; } }
  function linkOf(node) {
    if (node && node.nodeType !== 1) { node = node.parentNode; }
    return node && node.nodeType === 1 ? node.closest(selector) : null;
  }
  function holdsLink(node) {
    return node.nodeType === 1 && (node.matches(selector) || !!node.querySelector(selector));
  }
  // Each record costs a look at its own node and ancestors, never at the document's order: the
  // parser adds thousands of links a second. A link that arrives before the last delivered one
  // moves that one's index, which the next read sees; a delivered link that changes makes the read
  // start at it, and one that leaves (or moves) makes it take everything.
  function note(records) {
    var touched = false;
    for (var i = 0; i < records.length; ++i) {
      var r = records[i], link, at;
      if (r.type === 'attributes') {
        if (r.target.matches('a,area')) {
          touched = true;
          if ((at = reads.index.get(r.target)) !== undefined) { dirty(at); }
        }
        continue;
      }
      if (r.target.nodeName === 'STYLE' || (r.target.parentNode && r.target.parentNode.nodeName === 'STYLE')) {
        dirty(0);
      }
      if ((link = linkOf(r.target))) {
        touched = true;
        if ((at = reads.index.get(link)) !== undefined) { dirty(at); }
      }
      if (r.type !== 'childList') { continue; }
      for (var a = 0; !touched && a < r.addedNodes.length; ++a) { touched = holdsLink(r.addedNodes[a]); }
      for (var d = 0; d < r.removedNodes.length; ++d) {
        var gone = r.removedNodes[d];
        if (!holdsLink(gone)) { continue; }
        touched = true;
        if (reads.index.has(gone) || Array.prototype.some.call(gone.querySelectorAll(selector),
                                                               function (l) { return reads.index.has(l); })) {
          dirty(0);
        }
      }
    }
    return touched;
  }
  var last = 0, scheduled = false;
  function changed() {
    if (scheduled) { return; }
    var wait = last + 100 - Date.now();
    if (wait <= 0) { last = Date.now(); report('links'); return; }
    scheduled = true;
    setTimeout(function () { scheduled = false; last = Date.now(); report('links'); }, wait);
  }
  var observer = new MutationObserver(function (records) { if (note(records)) { changed(); } });
  var observing = false, counted = 0, poll = 0;
  function observe() {
    if (observing) { return; }
    observing = true;
    clearInterval(poll);
    observer.observe(document, { childList: true, subtree: true, characterData: true,
                                 attributes: true, attributeFilter: ['href'] });
  }
  // Until the first read or the end of the parse, a count of the links every 100 ms stands in for
  // the observer: its records of every node the parser adds double the parse of a large page, and
  // before a read nothing delivered can change. A body that arrives slowly still shows its first
  // results before it is parsed.
  poll = setInterval(function () {
    var count = document.links.length;
    if (count !== counted) { counted = count; changed(); }
  }, 100);
  // A read may come before the observer is told of the latest changes; the read covers them.
  reads.flush = function () { observe(); note(observer.takeRecords()); };
  // Style sheets change what a link's text reads as without a mutation of the link: a sheet that
  // arrives, leaves or is rewritten, and the end of the load, make the next read take every link.
  window.addEventListener('load', function () { dirty(0); }, { once: true });
  document.addEventListener('DOMContentLoaded', function () { observe(); report('ready'); }, { once: true });
})();)JS")
        .arg(report);
}
QString linksScript(const QString &knownDocument, int knownCount)
{
    // One JSON text crosses from the renderer far faster than as many values as there are links.
    // The reader names the document and how many of its links it holds; the answer holds the links
    // from the first one that may differ ("from"), and the document's count. The last link held
    // is always taken again: the parser lengthens the text of the link it is in without a record.
    static const QString script =
        QStringLiteral("(function (known, held) {"
                       "  var links = document.links, count = links.length, reads = window.korvelaReads;"
                       "  var doc = String(window.korvelaDocument || ''), from = 0;"
                       "  if (reads) { reads.flush(); }"
                       "  var sheets = document.styleSheets.length;"
                       "  if (reads && doc !== '' && known === doc && reads.sheets === sheets &&"
                       "      (held === 0 || links[held - 1] === reads.last)) {"
                       "    from = Math.max(0, Math.min(reads.dirtyFrom, held - 1, count));"
                       "  }"
                       "  if (reads) { reads.sheets = sheets; }"
                       "  var pairs = new Array(count - from);"
                       "  for (var i = from; i < count; ++i) {"
                       "    var a = links[i];"
                       "    pairs[i - from] = [String(a.href), String(a.innerText)];"
                       "    if (reads) { reads.index.set(a, i); }"
                       "  }"
                       "  if (reads) { reads.dirtyFrom = Infinity; reads.last = count ? links[count - 1] : null; }"
                       "  return JSON.stringify({ doc: doc, from: from, count: count, links: pairs,"
                       "                          error: location.protocol === 'chrome-error:', url: location.href });"
                       "})(%1, %2)");
    return script.arg(jsonString(knownDocument)).arg(knownCount);
}

std::optional<Report> reportOf(const QString &message)
{
    const QStringList parts = message.split(u' ');
    if (parts.size() != 2 || parts.at(1).isEmpty()) {
        return std::nullopt;
    }
    if (parts.at(0) == u"created") {
        return Report{Report::Kind::Created, parts.at(1)};
    }
    if (parts.at(0) == u"ready") {
        return Report{Report::Kind::Ready, parts.at(1)};
    }
    if (parts.at(0) == u"links") {
        return Report{Report::Kind::LinksChanged, parts.at(1)};
    }
    return std::nullopt;
}
} // namespace PageScripts

QString LinkReader::script() const
{
    return PageScripts::linksScript(m_held.document, int(m_held.links.size()));
}

bool LinkReader::apply(const QString &answer)
{
    const QJsonObject json = QJsonDocument::fromJson(answer.toUtf8()).object();
    const QString document = json.value(QStringLiteral("doc")).toString();
    const int from = json.value(QStringLiteral("from")).toInt(-1);
    if (!json.value(QStringLiteral("links")).isArray() || from < 0 ||
        (from > 0 && (document != m_held.document || from > m_held.links.size()))) {
        clear();
        return false;
    }
    const QJsonArray pairs = json.value(QStringLiteral("links")).toArray();
    m_held.document = document;
    m_errorPage = json.value(QStringLiteral("error")).toBool();
    m_held.address = QUrl(json.value(QStringLiteral("url")).toString());
    m_held.links.resize(from);
    m_held.links.reserve(from + pairs.size());
    for (const QJsonValue &pair : pairs) {
        const QJsonArray fields = pair.toArray();
        m_held.links.append({fields.at(0).toString(), fields.at(1).toString()});
    }
    return true;
}

void LinkReader::clear()
{
    m_held = LinkSnapshot();
    m_errorPage = false;
}
