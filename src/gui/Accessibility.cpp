#include "gui/Accessibility.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace {

// The dynamic property in which a widget carries the role given to it.
constexpr char RoleProperty[] = "ratiowiseAccessibleRole";

// Asked for every object that assistive technology meets for the first time; answers only for
// the widgets that were given a role, and leaves every other one to the toolkit.
QAccessibleInterface* RoleGivenToWidget(const QString& /*className*/, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr) {
        return nullptr;
    }
    const QVariant role = widget->property(RoleProperty);
    if (!role.isValid()) {
        return nullptr;
    }
    return new QAccessibleWidget(widget, static_cast<QAccessible::Role>(role.toInt()));
}

} // namespace

void SetAccessibleRole(QWidget* widget, QAccessible::Role role) {
    // Installed once for the process, before the first widget is given a role.
    static const bool installed = [] {
        QAccessible::installFactory(RoleGivenToWidget);
        return true;
    }();
    Q_UNUSED(installed);
    widget->setProperty(RoleProperty, static_cast<int>(role));
}
