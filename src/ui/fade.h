#pragma once

class QAbstractAnimation;
class QWidget;

// Opacity transitions of whole screens and layers, with the app's ease-in-out curve.
namespace Fade {

// Shows the widget (a child) from transparent to opaque over its parent's background colour. What fades
// is a picture of the widget taken once, on a cover above it: the widget itself is not drawn
// again for every step. Gives the running animation (it ends with the cover).
QAbstractAnimation *in(QWidget *widget, int milliseconds);
// Hides the widget from opaque to transparent and then destroys it.
void outAndDelete(QWidget *widget, int milliseconds);

} // namespace Fade
