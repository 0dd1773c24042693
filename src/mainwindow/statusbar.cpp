/*
 * A status bar of two labels: an activity panel of fixed width and a total panel that stretches
 * over the rest. Reading and writing a text both go through panel, which maps the enum to its
 * label.
 */
#include "statusbar.h"

#include <QLabel>

StatusBar::StatusBar(QWidget *parent) : QStatusBar(parent)
{
    setSizeGripEnabled(false);
    setFocusPolicy(Qt::NoFocus);

    m_activityPanel = new QLabel(this);
    m_activityPanel->setObjectName(QStringLiteral("activityPanelLabel"));
    m_activityPanel->setFixedWidth(300);
    m_totalPanel = new QLabel(this);
    m_totalPanel->setObjectName(QStringLiteral("totalPanelLabel"));
    addWidget(m_activityPanel);
    addWidget(m_totalPanel, 1);
}

QLabel *StatusBar::panel(Panel panel) const
{
    return panel == ActivityPanel ? m_activityPanel : m_totalPanel;
}

void StatusBar::setPanelText(Panel which, const QString &text)
{
    QLabel *label = panel(which);
    // An unchanged text is not set again, which spares the label an update.
    if (label->text() != text) {
        label->setText(text);
    }
}

QString StatusBar::panelText(Panel which) const
{
    return panel(which)->text();
}
