#pragma once

#include "ui/dynamic_color.h"

// The desktop's semantic colours, for the screens that draw with the platform's look rather
// than the app's palette. Every token is made once, on first use.
namespace SystemColors {

const DynamicColor &windowBackground();
const DynamicColor &primaryText();
const DynamicColor &secondaryText();
const DynamicColor &accent();
const DynamicColor &blue();
const DynamicColor &orange();
const DynamicColor &gray();

} // namespace SystemColors
