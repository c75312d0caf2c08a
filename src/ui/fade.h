#pragma once

class QWidget;

// Opacity transitions of whole screens and layers, with the app's ease-in-out curve.
namespace Fade {

// Shows the widget from transparent to opaque.
void in(QWidget *widget, int milliseconds);
// Hides the widget from opaque to transparent and then destroys it.
void outAndDelete(QWidget *widget, int milliseconds);

} // namespace Fade
