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
// What the window shows of the widget now, read back from the window system: the widget is not
// drawn again (a screen about to be replaced, drawn once more, stretched the window's layout).
// Null when the window is not on the screen.
QImage shown(QWidget *widget);

} // namespace WidgetPicture
