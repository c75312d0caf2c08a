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

    // A point of the desktop on the server, and back, on the screen that holds it (else the
    // primary one).
    static QPoint toDevice(QPoint logical);
    static QPoint toLogical(QPoint device);

    // A size within a window (its own coordinates, no screen origin) at `ratio`.
    static QSize toDevice(QSize logical, qreal ratio);

    // The screen that holds a point of the desktop in Qt's pixels, or in the server's; else the
    // primary one.
    static const QScreen *screenAtLogical(QPoint logical);
    static const QScreen *screenAtDevice(QPoint device);
};

// A point of the desktop (a window's origin) that stays where it shows on the server when the
// display scale changes (the desktop's DPI). While the scale of the screen it shows on stays, it is
// the point it was made with; at another scale it is the same device pixel in the new scale's
// logical pixels, on the same screen (its corner and the screen's keep their distance in device
// pixels).
class ScaledPoint
{
public:
    ScaledPoint() = default;
    explicit ScaledPoint(QPoint logical);

    // The point in Qt's logical pixels at the scale there is now.
    QPoint logical() const;
    // Whether the screen it shows on has another scale than when it was made.
    bool isRescaled() const;

private:
    QPoint m_logical;
    QPoint m_device;
    qreal m_ratio = 1;
};
