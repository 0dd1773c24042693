#pragma once

#include "browsercontrol.h"

#include <QHash>
#include <QPlainTextEdit>

// The title list: an editable text whose logical lines are the titles. Long lines wrap on screen
// but stay one line for counting and searching.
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

    QStringList lines() const;

signals:
    // Every append and every edit the user makes; never a clear.
    void changed();

private:
    void handleContentsChange();
    void rebuildIndex() const;

    bool m_clearing = false;
    bool m_appending = false;

    // Case-folded line -> index of its first occurrence. Appends keep it current; any other edit
    // (the user's) marks it stale, and the next search rebuilds it.
    mutable QHash<QString, int> m_firstLineIndex;
    mutable bool m_indexValid = true;
};
