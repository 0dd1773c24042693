#include "titlememo.h"

#include <QScrollBar>
#include <QTextBlock>

TitleMemo::TitleMemo(QWidget *parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Every harvest rebuilds the list; an undo history of its appends would only grow.
    setUndoRedoEnabled(false);
    // Tab moves on to the next control, as in any form field.
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, &TitleMemo::handleContentsChange);
}

void TitleMemo::handleContentsChange()
{
    if (m_clearing) {
        return;
    }
    if (!m_appending) {
        m_indexValid = false;
    }
    emit changed();
}

void TitleMemo::clear()
{
    m_clearing = true;
    QPlainTextEdit::clear();
    m_clearing = false;
    m_firstLineIndex.clear();
    m_indexValid = true;
}

bool TitleMemo::isEmpty() const
{
    return document()->isEmpty();
}

int TitleMemo::lineCount() const
{
    const QTextDocument *doc = document();
    if (doc->isEmpty()) {
        return 0;
    }
    const int blocks = doc->blockCount();
    // The empty line after a final line break is no line.
    return doc->lastBlock().length() <= 1 ? blocks - 1 : blocks;
}

void TitleMemo::rebuildIndex() const
{
    m_firstLineIndex.clear();
    const int count = lineCount();
    QTextBlock block = document()->firstBlock();
    for (int i = 0; i < count && block.isValid(); ++i, block = block.next()) {
        const QString key = block.text().toCaseFolded();
        if (!m_firstLineIndex.contains(key)) {
            m_firstLineIndex.insert(key, i);
        }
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
    const int lineIndex = lineCount();
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    // A line break goes before the text unless the text already ends with one.
    const bool needsBreak = !isEmpty() && cursor.block().length() > 1;

    // The change notice runs inside the insert; the index must hold the new line by then.
    if (m_indexValid && !m_firstLineIndex.contains(text.toCaseFolded())) {
        m_firstLineIndex.insert(text.toCaseFolded(), lineIndex);
    }
    m_appending = true;
    cursor.insertText(needsBreak ? QStringLiteral("\n") + text : text);
    m_appending = false;
    setTextCursor(cursor);
}

void TitleMemo::scrollToTop()
{
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

QStringList TitleMemo::lines() const
{
    QStringList result;
    const int count = lineCount();
    QTextBlock block = document()->firstBlock();
    for (int i = 0; i < count && block.isValid(); ++i, block = block.next()) {
        result.append(block.text());
    }
    return result;
}
