#include "accessiblelisting.h"

#include <QAccessibleWidget>
#include <QGroupBox>
#include <QMenu>
#include <QWidget>

namespace {
constexpr char UnlistedProperty[] = "korvelaUnlisted";

// A window or group box whose children for assistive technology are its child widgets less the
// unlisted and the hidden ones, read afresh at each question, as the widgets change: a notice
// hidden until it is needed is not read out before it shows.
class ListingAccessible final : public QAccessibleWidget
{
public:
    ListingAccessible(QWidget *widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    int childCount() const override { return int(listed().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> children = listed();
        return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children.at(index))
                                                     : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child ? int(listed().indexOf(qobject_cast<QWidget *>(child->object()))) : -1;
    }
    QString text(QAccessible::Text t) const override
    {
        QString text = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && text.isEmpty()) {
            if (auto *box = qobject_cast<const QGroupBox *>(widget())) {
                text = box->title();
            } else if (widget()->isWindow()) {
                text = widget()->windowTitle();
            }
        }
        return text;
    }

private:
    QList<QWidget *> listed() const
    {
        QList<QWidget *> children;
        for (QObject *object : widget()->children()) {
            auto *child = qobject_cast<QWidget *>(object);
            if (child && !child->isWindow() && !child->isHidden() && !qobject_cast<QMenu *>(child) &&
                !child->property(UnlistedProperty).toBool()) {
                children.append(child);
            }
        }
        return children;
    }
};

QAccessibleInterface *listingFactory(const QString &key, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget || key != QLatin1String(object->metaObject()->className())) {
        return nullptr;
    }
    // The program's own windows are plain widgets, which Qt would list as a client area.
    const QMetaObject *meta = object->metaObject();
    if (widget->isWindow() &&
        (meta == &QWidget::staticMetaObject || meta->superClass() == &QWidget::staticMetaObject)) {
        return new ListingAccessible(widget, QAccessible::Window);
    }
    auto *box = qobject_cast<QGroupBox *>(widget);
    if (box && !box->isCheckable() && key == QLatin1String("QGroupBox")) {
        return new ListingAccessible(widget, QAccessible::Grouping);
    }
    return nullptr;
}
} // namespace

void AccessibleListing::unlist(QWidget *widget)
{
    widget->setProperty(UnlistedProperty, true);
}

void AccessibleListing::install()
{
    static bool installed = false;
    if (!installed) {
        installed = true;
        QAccessible::installFactory(listingFactory);
    }
}
