#pragma once

#include <QImage>

class QWidget;

// A picture of a widget as it draws itself (its own background where it fills one, and its
// children; clear where it draws nothing), at the screen's pixel ratio, taken once so that a
// transition can draw it again and again without the widget. Null for a widget without area.
namespace WidgetPicture {

QImage of(QWidget *widget);
// What the widget's parent shows where the widget lies, without the widget and what is above it:
// the parent's background colour and the siblings below the widget. Opaque.
QImage beneath(QWidget *widget);

} // namespace WidgetPicture
