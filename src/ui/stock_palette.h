#pragma once

#include "platform/appearance/color_scheme.h"

#include <QPalette>

class QWidget;

// The palette that Qt's own widgets are drawn with where the app shows them (the file dialog,
// tooltips), made from the app's colour tokens, so they follow the colour scheme like the
// widgets the app paints itself.
namespace StockPalette {

QPalette of(ColorScheme scheme);

// Every tooltip of the application in the scheme's colours (Appearance calls it on each change).
void applyToToolTips(ColorScheme scheme);

// The widget and its children in the palette of the current scheme, from now on.
void bind(QWidget *widget);

// Selected text (and a date editor's selected section) in the widget and its children on the
// accent colour in white, instead of the desktop's stock highlight, from now on.
void bindSelection(QWidget *widget);

} // namespace StockPalette
