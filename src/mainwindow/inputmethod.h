#pragma once

#include <QString>

class QWidget;

/// Records the system input method a control prefers while it has the focus. Qt offers no call
/// that switches to a named input method, so the desktop's own choice stays in force.
void setPreferredInputMethod(QWidget *widget, const QString &name);
QString preferredInputMethod(const QWidget *widget);
