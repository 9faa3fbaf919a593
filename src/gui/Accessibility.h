// The roles under which assistive technology meets the parts of the windows where a plain
// widget's role would say nothing: a window is a window (not an anonymous pane), a panel is a
// panel (not a window frame), the chart area is a chart and a divider is a separator. Each
// window gives its own parts their roles; this file knows no window.
#pragma once

#include <QAccessible>

class QWidget;

// Gives `widget` the role `role` for assistive technology. Call it while the widget is being
// built, before anything asks for the widget's accessible interface: the interface, once made,
// is kept for the widget's life.
void SetAccessibleRole(QWidget* widget, QAccessible::Role role);
