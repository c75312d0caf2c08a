/*
 * Each semantic colour is a function-local static DynamicColor, built on its first call from a
 * light and a dark hex value. Every caller then shares one token per name and gets it by
 * reference.
 */
#include "ui/system_colors.h"

namespace SystemColors {
namespace {
// Parses both hex strings as Latin-1 into QColors, the light scheme's value first and the dark
// one's second.
DynamicColor pair(const char *light, const char *dark)
{
    return DynamicColor(QColor(QString::fromLatin1(light)), QColor(QString::fromLatin1(dark)));
}
} // namespace

// clang-format off
const DynamicColor &windowBackground() { static const DynamicColor token = pair("#ECECEC", "#1E1E1E"); return token; }
const DynamicColor &primaryText() { static const DynamicColor token = pair("#000000", "#FFFFFF"); return token; }
const DynamicColor &secondaryText() { static const DynamicColor token = pair("#808080", "#9A9A9A"); return token; }
const DynamicColor &accent() { static const DynamicColor token = pair("#007AFF", "#0A84FF"); return token; }
// Holds the same pair of values as accent(), but as a token of its own.
const DynamicColor &blue() { static const DynamicColor token = pair("#007AFF", "#0A84FF"); return token; }
const DynamicColor &orange() { static const DynamicColor token = pair("#FF9500", "#FF9F0A"); return token; }
// The same grey in both schemes, so this token looks alike in light and dark.
const DynamicColor &gray() { static const DynamicColor token = pair("#8E8E93", "#8E8E93"); return token; }
// clang-format on

} // namespace SystemColors
