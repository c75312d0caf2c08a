#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
#include <QString>

// Verbalo's icon: the logo drawn at the sizes desktops ask for, as the windows' icon and as
// the "verbalo" icon of the desktop's hicolor theme (named by Icon= in the desktop entry).
namespace AppIcon {

inline constexpr char kName[] = "verbalo";

// The square sizes drawn, in pixels.
QList<int> sizes();
// Those up to 64 pixels: quick to draw and to send to the X server, where the larger ones take
// more than a megabyte.
QList<int> smallSizes();
// The logo drawn on a transparent square of `size` pixels.
QImage image(int size);
// Every size, for window icons, each drawn when asked for.
QIcon icon();
// The small sizes alone, each drawn when asked for.
QIcon smallIcon();
// Writes <themeDirectory>/<size>x<size>/apps/verbalo.png for every size and the logo itself as
// scalable/apps/verbalo.svg. False, with nothing reported, when a file cannot be written.
bool writeTheme(const QString &themeDirectory);

} // namespace AppIcon
