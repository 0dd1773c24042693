#pragma once

#include "searchseams.h"

#include <QHash>
#include <QStringList>
#include <QWidget>

class QTimer;

// The title list: an editable plain text whose logical lines are the titles. Long lines wrap on
// screen but stay one line for counting and searching. An append ends its line with a line break,
// as in any line-oriented text field, so what the user types next starts a line of its own.
//
// Appended lines count at once (line count, search, change notice), but reach the text in
// batches: inserting lines one by one costs the text layout far more than inserting them
// together. The text edit is held, not inherited, so no caller sees the text without its batch:
// every read flushes first, and so does every input of the user.
class TitleMemo final : public QWidget, public TitleList
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TitleMemo)

public:
    explicit TitleMemo(QWidget *parent = nullptr);
    ~TitleMemo() override;

    void clear() override;
    int lineCount() const override;
    int findLine(const QString &text) const override;
    void appendLine(const QString &text) override;
    void scrollToTop() override;

    bool isEmpty() const;
    // The whole text, a line break after every line the user or an append ended.
    QString text() const;
    QStringList lines() const;
    // Where the caret stands, in characters from the start of the text.
    int caretPosition() const;

    // The name a screen reader gives the list.
    void setAccessibleListName(const QString &name);

signals:
    // Every append and every edit the user makes; never a clear.
    void changed();
    // An edit of the user's alone.
    void edited();
    // The lines changed in any way, a clear included.
    void linesChanged();

protected:
    void changeEvent(QEvent *event) override;

private:
    class Editor;

    void handleContentsChange();
    void flushAppended() const;
    int documentLineCount() const;
    void rebuildIndex() const;

    Editor *m_editor = nullptr;
    QTimer *m_flushTimer = nullptr;

    bool m_clearing = false;
    mutable bool m_flushing = false;

    // Appended, not yet in the text: part of the text for every caller all the same.
    mutable QStringList m_appended;

    // Case-folded line -> index of its first occurrence. Appends keep it current; any other edit
    // (the user's) marks it stale, and the next search rebuilds it.
    mutable QHash<QString, int> m_firstLineIndex;
    mutable bool m_indexValid = true;
};
