/*
 * Shows two texts side by side in the status bar. A caller names a panel, which panel() maps to
 * its label for writing and reading alike, while resizeEvent() places both labels again from the
 * bar's current size.
 */
#include "statusbar.h"

#include <QCoreApplication>
#include <QLabel>

StatusBar::StatusBar(QWidget *parent) : QStatusBar(parent)
{
    setSizeGripEnabled(false);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QCoreApplication::translate("StatusBar", "状态栏"));

    // Placed by hand, not through the bar's own layout, whose margins and spacing would move the
    // panels off their edges.
    m_activityPanel = new QLabel(this);
    m_activityPanel->setObjectName(QStringLiteral("activityPanelLabel"));
    m_activityPanel->setAccessibleName(QCoreApplication::translate("StatusBar", "查询状态"));
    m_totalPanel = new QLabel(this);
    m_totalPanel->setObjectName(QStringLiteral("totalPanelLabel"));
    m_totalPanel->setAccessibleName(QCoreApplication::translate("StatusBar", "宝贝总数"));
}

void StatusBar::resizeEvent(QResizeEvent *event)
{
    QStatusBar::resizeEvent(event);
    m_activityPanel->setGeometry(0, 0, ActivityPanelWidth, height());
    // The total gets what the first panel leaves: in a bar 1000 pixels wide it starts at 300 and
    // is 700 wide.
    m_totalPanel->setGeometry(ActivityPanelWidth, 0, width() - ActivityPanelWidth, height());
}

QLabel *StatusBar::panel(Panel panel) const
{
    return panel == ActivityPanel ? m_activityPanel : m_totalPanel;
}

void StatusBar::setPanelText(Panel which, const QString &text)
{
    QLabel *label = panel(which);
    // Repeating the text a panel already shows leaves its label untouched.
    if (label->text() != text) {
        label->setText(text);
    }
}

QString StatusBar::panelText(Panel which) const
{
    return panel(which)->text();
}
