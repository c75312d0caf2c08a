#pragma once

#include <QImage>

class QWidget;

// A picture of a widget as it draws itself (its background and children), at the screen's pixel
// ratio, taken once so that a transition can draw it again and again without the widget. Null for
// a widget without area.
namespace WidgetPicture {

QImage of(QWidget *widget);

} // namespace WidgetPicture
