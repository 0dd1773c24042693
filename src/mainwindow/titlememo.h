#pragma once

#include "searchseams.h"

#include <QHash>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTimer>

// The title list: an editable text whose logical lines are the titles. Long lines wrap on screen
// but stay one line for counting and searching.
//
// Appended lines count at once (line count, search, change notice), but reach the text in
// batches: inserting lines one by one costs the text layout far more than inserting them
// together. A batch goes in after a short delay, before any user input to the list, and before
// anything reads the text.
class TitleMemo final : public QPlainTextEdit, public TitleList
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TitleMemo)

public:
    explicit TitleMemo(QWidget *parent = nullptr);

    void clear() override;
    bool isEmpty() const override;
    int lineCount() const override;
    int findLine(const QString &text) const override;
    void appendLine(const QString &text) override;
    void scrollToTop() override;

    QStringList lines();

signals:
    // Every append and every edit the user makes; never a clear.
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void handleContentsChange();
    void flushAppended();
    int documentLineCount() const;
    void rebuildIndex() const;

    bool m_clearing = false;
    bool m_flushing = false;

    // Appended, not yet in the text.
    QStringList m_appended;
    QTimer m_flushTimer;

    // Case-folded line -> index of its first occurrence. Appends keep it current; any other edit
    // (the user's) marks it stale, and the next search rebuilds it.
    mutable QHash<QString, int> m_firstLineIndex;
    mutable bool m_indexValid = true;
};
