#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

// Qt's logical coordinates and the window server's device pixels. With a display scale other
// than 1 (QT_SCALE_FACTOR, or Xft.dpi on an X server) a window that Qt places at 400,300 300×100
// is at 800,600 600×200 on the server at scale 2: whatever goes between Qt and the server
// (frames, shapes) goes through here. Qt keeps each screen's top-left corner the same in both
// and scales from there. At a whole-number scale a frame mapped here is exactly the one Qt gives
// the server; at a fractional one the two may differ by a pixel.
class DevicePixels
{
public:
    // Device pixels per logical pixel on `screen` (1 without a screen).
    static qreal ratio(const QScreen *screen);
    // The ratio of the screen the widget's window is on.
    static qreal ratio(const QWidget &widget);

    // A rectangle of the desktop (a window's frame) on the server, and back. The screen is the
    // one that holds the rectangle's centre, else the primary one.
    static QRect toDevice(const QRect &logical);
    static QRect toLogical(const QRect &device);

    // A size within a window (its own coordinates, no screen origin) at `ratio`.
    static QSize toDevice(QSize logical, qreal ratio);

private:
    static const QScreen *screenAtLogical(QPoint logical);
    static const QScreen *screenAtDevice(QPoint device);
};
