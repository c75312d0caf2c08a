#pragma once

#include <QColor>

// The desktop's semantic colours in the current colour scheme, for the screens that draw
// with the platform's look rather than the app's palette.
namespace SystemColors {

QColor windowBackground();
QColor primaryText();
QColor secondaryText();
QColor accent();
QColor blue();

} // namespace SystemColors
