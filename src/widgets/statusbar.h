#pragma once

#include "searchseams.h"

#include <QStatusBar>

class QLabel;

// Two panels: activity messages (the first 300 pixels) and the total (the rest of the bar).
class StatusBar final : public QStatusBar, public StatusPanels
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusBar)

public:
    static constexpr int ActivityPanelWidth = 300;

    explicit StatusBar(QWidget *parent = nullptr);

    void setPanelText(Panel panel, const QString &text) override;
    QString panelText(Panel panel) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *panel(Panel panel) const;

    QLabel *m_activityPanel = nullptr;
    QLabel *m_totalPanel = nullptr;
};
