/*
 * Keeps the name as a dynamic property of the widget itself; one never set reads as empty.
 */
#include "inputmethod.h"

#include <QVariant>
#include <QWidget>

namespace {
constexpr char PropertyName[] = "preferredInputMethod";
}

void setPreferredInputMethod(QWidget *widget, const QString &name)
{
    widget->setProperty(PropertyName, name);
}

QString preferredInputMethod(const QWidget *widget)
{
    return widget->property(PropertyName).toString();
}
