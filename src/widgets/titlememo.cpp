#include "titlememo.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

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

// The text edit itself: the user edits the text as it stands on screen, so every appended line
// must be in it before an input is handled.
class TitleMemo::Editor final : public QPlainTextEdit
{
public:
    explicit Editor(TitleMemo *memo) : QPlainTextEdit(memo), m_memo(memo) {}

protected:
    bool event(QEvent *event) override
    {
        if (isInput(event->type())) {
            m_memo->flushAppended();
        }
        return QPlainTextEdit::event(event);
    }
    bool viewportEvent(QEvent *event) override
    {
        if (isInput(event->type())) {
            m_memo->flushAppended();
        }
        return QPlainTextEdit::viewportEvent(event);
    }

private:
    TitleMemo *m_memo;
};

TitleMemo::TitleMemo(QWidget *parent) : QWidget(parent), m_editor(new Editor(this)), m_flushTimer(new QTimer(this))
{
    m_editor->setObjectName(QStringLiteral("titlesPlainTextEdit"));
    m_editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Every harvest rebuilds the list; an undo history of its appends would only grow.
    m_editor->setUndoRedoEnabled(false);
    // Tab moves on to the next control, as in any form field.
    m_editor->setTabChangesFocus(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_editor);
    setFocusProxy(m_editor);
    setFocusPolicy(m_editor->focusPolicy());

    m_flushTimer->setSingleShot(true);
    m_flushTimer->setInterval(FlushDelayMs);
    connect(m_flushTimer, &QTimer::timeout, this, &TitleMemo::flushAppended);
    connect(m_editor, &QPlainTextEdit::textChanged, this, &TitleMemo::handleContentsChange);
}

TitleMemo::~TitleMemo() = default;

void TitleMemo::changeEvent(QEvent *event)
{
    // Under a style sheet a font set on this widget does not reach the text edit by itself.
    if (event->type() == QEvent::FontChange) {
        m_editor->setFont(font());
    }
    QWidget::changeEvent(event);
}

void TitleMemo::setAccessibleListName(const QString &name)
{
    setAccessibleName(name);
    m_editor->setAccessibleName(name);
}

void TitleMemo::handleContentsChange()
{
    if (m_clearing || m_flushing) {
        return;
    }
    m_indexValid = false;
    emit edited();
    emit changed();
    emit linesChanged();
}

void TitleMemo::clear()
{
    m_appended.clear();
    m_flushTimer->stop();
    m_clearing = true;
    m_editor->clear();
    m_clearing = false;
    m_firstLineIndex.clear();
    m_indexValid = true;
    emit linesChanged();
}

bool TitleMemo::isEmpty() const
{
    return m_editor->document()->isEmpty() && m_appended.isEmpty();
}

int TitleMemo::documentLineCount() const
{
    const QTextDocument *doc = m_editor->document();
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
    QTextBlock block = m_editor->document()->firstBlock();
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
    if (!m_flushTimer->isActive()) {
        m_flushTimer->start();
    }
    emit changed();
    emit linesChanged();
}

void TitleMemo::flushAppended() const
{
    m_flushTimer->stop();
    if (m_appended.isEmpty()) {
        return;
    }
    QTextCursor cursor(m_editor->document());
    cursor.movePosition(QTextCursor::End);
    // Each line is followed by a break; only after a last line the user left unended does the
    // break go before the new line instead.
    const bool breakBefore = !m_editor->document()->isEmpty() && cursor.block().length() > 1;
    const QString lines = m_appended.join(u'\n');
    m_appended.clear();

    m_flushing = true;
    cursor.insertText(breakBefore ? QString(u'\n' + lines) : QString(lines + u'\n'));
    m_flushing = false;
    // The caret follows the last line appended.
    m_editor->setTextCursor(cursor);
}

void TitleMemo::scrollToTop()
{
    flushAppended();
    QScrollBar *bar = m_editor->verticalScrollBar();
    bar->setValue(bar->minimum());
}

QString TitleMemo::text() const
{
    flushAppended();
    return m_editor->toPlainText();
}

QStringList TitleMemo::lines() const
{
    flushAppended();
    QStringList result;
    const int count = documentLineCount();
    QTextBlock block = m_editor->document()->firstBlock();
    for (int i = 0; i < count && block.isValid(); ++i, block = block.next()) {
        result.append(block.text());
    }
    return result;
}

int TitleMemo::caretPosition() const
{
    flushAppended();
    return m_editor->textCursor().position();
}
