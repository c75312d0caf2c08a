#pragma once

#include "ui/dynamic_color.h"

#include <QColor>
#include <QStringView>

// The app's colour vocabulary. Every token is made once, on first use.
namespace Color {

// A colour from hexadecimal text: non-alphanumeric characters are trimmed from both ends, then
// the number of characters left picks the form: 8 (AARRGGBB), 6 (RRGGBB) or 3 (RGB, each digit
// doubled). Digits are read up to the first non-hexadecimal character (a 0x prefix is allowed).
// Any other length gives opaque black. Never fails.
QColor fromHex(QStringView text);

// Light and dark pairs.
const DynamicColor &appBackground();
const DynamicColor &secondaryBackground();
const DynamicColor &cardBackground();
const DynamicColor &elevatedBackground();
const DynamicColor &accentPrimary();
const DynamicColor &accentSecondary();
const DynamicColor &accentSubtle();
const DynamicColor &textPrimary();
const DynamicColor &textSecondary();
const DynamicColor &textTertiary();
const DynamicColor &borderPrimary();
const DynamicColor &borderSecondary();
const DynamicColor &borderTertiary();

// The desktop's standard green, orange and red, which have their own light and dark values.
const DynamicColor &success();
const DynamicColor &warning();
const DynamicColor &danger();

// The glass look: one value each, whatever the scheme.
// The desktop's accent colour (the palette's highlight).
QColor glassAccent();
QColor glassDestructive();
// The same red under the name the overlay's answer panel uses for its error icon.
QColor glassWarning();
QColor glassNeutral();
QColor glassHighlight();
QColor glassEdgeShade();

} // namespace Color
