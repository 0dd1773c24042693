#include "titlememo.h"

#include <QScrollBar>
#include <QTextBlock>

namespace {
// Short enough to look immediate, long enough to gather a page's titles into a few batches.
constexpr int FlushDelayMs = 30;

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::Drop:
    case QEvent::ShortcutOverride:
        return true;
    default:
        return false;
    }
}
} // namespace

TitleMemo::TitleMemo(QWidget *parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Every harvest rebuilds the list; an undo history of its appends would only grow.
    setUndoRedoEnabled(false);
    // Tab moves on to the next control, as in any form field.
    setTabChangesFocus(true);

    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(FlushDelayMs);
    connect(&m_flushTimer, &QTimer::timeout, this, &TitleMemo::flushAppended);
    connect(this, &QPlainTextEdit::textChanged, this, &TitleMemo::handleContentsChange);
    installEventFilter(this);
    viewport()->installEventFilter(this);
}

bool TitleMemo::eventFilter(QObject *watched, QEvent *event)
{
    // The user edits the text as it stands on screen: every appended line must be in it first.
    if (isInput(event->type())) {
        flushAppended();
    }
    return QPlainTextEdit::eventFilter(watched, event);
}

void TitleMemo::handleContentsChange()
{
    if (m_clearing || m_flushing) {
        return;
    }
    m_indexValid = false;
    emit changed();
}

void TitleMemo::clear()
{
    m_appended.clear();
    m_flushTimer.stop();
    m_clearing = true;
    QPlainTextEdit::clear();
    m_clearing = false;
    m_firstLineIndex.clear();
    m_indexValid = true;
}

bool TitleMemo::isEmpty() const
{
    return document()->isEmpty() && m_appended.isEmpty();
}

int TitleMemo::documentLineCount() const
{
    const QTextDocument *doc = document();
    if (doc->isEmpty()) {
        return 0;
    }
    const int blocks = doc->blockCount();
    // The empty line after a final line break is no line.
    return doc->lastBlock().length() <= 1 ? blocks - 1 : blocks;
}

int TitleMemo::lineCount() const
{
    return documentLineCount() + int(m_appended.size());
}

void TitleMemo::rebuildIndex() const
{
    m_firstLineIndex.clear();
    const int count = documentLineCount();
    QTextBlock block = document()->firstBlock();
    int i = 0;
    for (; i < count && block.isValid(); ++i, block = block.next()) {
        const QString key = block.text().toCaseFolded();
        if (!m_firstLineIndex.contains(key)) {
            m_firstLineIndex.insert(key, i);
        }
    }
    for (const QString &line : m_appended) {
        const QString key = line.toCaseFolded();
        if (!m_firstLineIndex.contains(key)) {
            m_firstLineIndex.insert(key, i);
        }
        ++i;
    }
    m_indexValid = true;
}

int TitleMemo::findLine(const QString &text) const
{
    if (!m_indexValid) {
        rebuildIndex();
    }
    return m_firstLineIndex.value(text.toCaseFolded(), -1);
}

void TitleMemo::appendLine(const QString &text)
{
    const QString key = text.toCaseFolded();
    if (m_indexValid && !m_firstLineIndex.contains(key)) {
        m_firstLineIndex.insert(key, lineCount());
    }
    m_appended.append(text);
    if (!m_flushTimer.isActive()) {
        m_flushTimer.start();
    }
    emit changed();
}

void TitleMemo::flushAppended()
{
    m_flushTimer.stop();
    if (m_appended.isEmpty()) {
        return;
    }
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    // A line break goes before the lines unless the text is empty or already ends with one.
    const bool needsBreak = !document()->isEmpty() && cursor.block().length() > 1;
    const QString lines = m_appended.join(u'\n');
    m_appended.clear();

    m_flushing = true;
    cursor.insertText(needsBreak ? u'\n' + lines : lines);
    m_flushing = false;
    // The caret follows the last line appended.
    setTextCursor(cursor);
}

void TitleMemo::scrollToTop()
{
    flushAppended();
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

QStringList TitleMemo::lines()
{
    flushAppended();
    QStringList result;
    const int count = documentLineCount();
    QTextBlock block = document()->firstBlock();
    for (int i = 0; i < count && block.isValid(); ++i, block = block.next()) {
        result.append(block.text());
    }
    return result;
}
