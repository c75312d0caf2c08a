/*
 * Maps points and rectangles between Qt's logical pixels and device pixels one screen at a time. A
 * point picks the screen, and coordinates are scaled by that screen's ratio about its top-left
 * corner. ScaledPoint keeps both forms of a point and the ratio from when it was made, so it can
 * remap the device point once that ratio changes.
 */
#include "ui/device_pixels.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

QPoint scaled(QPoint point, QPoint origin, qreal factor)
{
    // Example: origin 1920,0, factor 2 and point 2020,100 give 100,100 × 2 plus the origin, which
    // is 2120,200; QPoint times qreal rounds each coordinate.
    return (point - origin) * factor + origin;
}

} // namespace

qreal DevicePixels::ratio(const QScreen *screen)
{
    return screen ? screen->devicePixelRatio() : 1.0;
}

qreal DevicePixels::ratio(const QWidget &widget)
{
    return ratio(widget.screen());
}

const QScreen *DevicePixels::screenAtLogical(QPoint logical)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (const QScreen *screen : screens) {
        if (screen->geometry().contains(logical))
            return screen;
    }
    return QGuiApplication::primaryScreen();
}

const QScreen *DevicePixels::screenAtDevice(QPoint device)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (const QScreen *screen : screens) {
        const QRect logical = screen->geometry();
        // A screen's device area keeps its logical top-left and has its size multiplied by the
        // ratio.
        if (QRect(logical.topLeft(), logical.size() * ratio(screen)).contains(device))
            return screen;
    }
    return QGuiApplication::primaryScreen();
}

QRect DevicePixels::toDevice(const QRect &logical)
{
    const QScreen *screen = screenAtLogical(logical.center());
    // If there is no screen at all, origin 0,0 and ratio 1 leave the rectangle unchanged.
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    const qreal factor = ratio(screen);
    return QRect(scaled(logical.topLeft(), origin, factor), logical.size() * factor);
}

QRect DevicePixels::toLogical(const QRect &device)
{
    const QScreen *screen = screenAtDevice(device.center());
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    const qreal factor = ratio(screen);
    return QRect(scaled(device.topLeft(), origin, 1 / factor), device.size() / factor);
}

QPoint DevicePixels::toDevice(QPoint logical)
{
    const QScreen *screen = screenAtLogical(logical);
    return screen ? scaled(logical, screen->geometry().topLeft(), ratio(screen)) : logical;
}

QPoint DevicePixels::toLogical(QPoint device)
{
    const QScreen *screen = screenAtDevice(device);
    return screen ? scaled(device, screen->geometry().topLeft(), 1 / ratio(screen)) : device;
}

QSize DevicePixels::toDevice(QSize logical, qreal ratio)
{
    return logical * ratio;
}

ScaledPoint::ScaledPoint(QPoint logical)
    : m_logical(logical)
    , m_device(DevicePixels::toDevice(logical))
    , m_ratio(DevicePixels::ratio(DevicePixels::screenAtLogical(logical)))
{
}

bool ScaledPoint::isRescaled() const
{
    // The screen is looked up by the stored device point, so a ratio change is detected on the
    // screen the point shows on.
    return DevicePixels::ratio(DevicePixels::screenAtDevice(m_device)) != m_ratio;
}

QPoint ScaledPoint::logical() const
{
    return isRescaled() ? DevicePixels::toLogical(m_device) : m_logical;
}
