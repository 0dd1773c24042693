#include "statusbar.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QLabel>

namespace {
constexpr char PanelNameProperty[] = "korvelaPanelName";
} // namespace

StatusBar::StatusBar(QWidget *parent) : QStatusBar(parent)
{
    setSizeGripEnabled(false);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QCoreApplication::translate("StatusBar", "状态栏"));

    // Placed by hand, not through the bar's own layout, whose margins and spacing would move the
    // panels off their edges.
    m_activityPanel = new QLabel(this);
    m_activityPanel->setObjectName(QStringLiteral("activityPanelLabel"));
    m_activityPanel->setProperty(PanelNameProperty, QCoreApplication::translate("StatusBar", "查询状态"));
    m_totalPanel = new QLabel(this);
    m_totalPanel->setObjectName(QStringLiteral("totalPanelLabel"));
    m_totalPanel->setProperty(PanelNameProperty, QCoreApplication::translate("StatusBar", "宝贝总数"));
    for (QLabel *label : {m_activityPanel, m_totalPanel}) {
        label->setAccessibleName(label->property(PanelNameProperty).toString());
    }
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
    if (label->text() == text) {
        return;
    }
    label->setText(text);
    // A screen reader hears a panel by its name: the panel's own name, then what it says; setting
    // the name is what tells it of the change.
    const QString name = label->property(PanelNameProperty).toString();
    label->setAccessibleName(text.isEmpty() ? name : name + QStringLiteral("：") + text);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Said at once, wherever the focus is, as a message in a status bar is meant to be.
    if (which == ActivityPanel && !text.isEmpty()) {
        QAccessibleAnnouncementEvent announcement(label, text);
        QAccessible::updateAccessibility(&announcement);
    }
#endif
}

QString StatusBar::panelText(Panel which) const
{
    return panel(which)->text();
}
