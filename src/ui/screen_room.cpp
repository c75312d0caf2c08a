#include "ui/screen_room.h"

#include "ui/x11_frame_extents.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace {

// Calls `changed` whenever the room of one widget's window may have changed: the window shown in a
// new handle or exposed (the window manager's frame is known once it is on the screen), moved to
// another screen, or that screen's available area changed.
class RoomWatcher : public QObject
{
public:
    RoomWatcher(QWidget &widget, std::function<void()> changed)
        : QObject(&widget)
        , m_widget(widget)
        , m_changed(std::move(changed))
    {
        widget.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_widget && event->type() == QEvent::Show) {
            follow(m_widget.window()->windowHandle());
            // A window about to come on the screen for the first time now knows the frame it
            // will have: what its widgets took from the room before is looked at again.
            if (m_widget.isWindow()) {
                for (QObject *child : m_widget.findChildren<QObject *>()) {
                    if (auto *inside = dynamic_cast<RoomWatcher *>(child); inside && inside != this)
                        inside->m_changed();
                }
            }
        }
        else if (watched == m_window.data() && event->type() == QEvent::Expose && m_window->isExposed())
            m_changed();
        return QObject::eventFilter(watched, event);
    }

private:
    void follow(QWindow *window)
    {
        if (window == m_window.data())
            return;
        if (m_window) {
            m_window->removeEventFilter(this);
            m_window->disconnect(this);
        }
        m_window = window;
        if (!window)
            return;
        window->installEventFilter(this);
        connect(window, &QWindow::screenChanged, this, &RoomWatcher::followScreen);
        followScreen(window->screen());
    }

    void followScreen(QScreen *screen)
    {
        if (m_screen)
            m_screen->disconnect(this);
        m_screen = screen;
        if (screen)
            connect(screen, &QScreen::availableGeometryChanged, this, [this] { m_changed(); });
        m_changed();
    }

    QWidget &m_widget;
    const std::function<void()> m_changed;
    QPointer<QWindow> m_window;
    QPointer<QScreen> m_screen;
};

// Qt hands the frame margins and the available area over in logical pixels, each rounded from
// the device pixels the window manager and the screen give (to the nearest, or down): at a
// fractional scale a margin of 24 device pixels is 19 logical at 1.25 (23.75 device) and an area of
// 1366 is 911 at 1.5 (1366.5). What fits is counted in device pixels from bounds that hold
// whichever way Qt rounded: the most device pixels a logical margin may stand for, the fewest a
// logical area may.
int mostDevicePixels(int logical, qreal ratio)
{
    return int(std::ceil((logical + 1) * ratio)) - 1;
}

int fewestDevicePixels(int logical, qreal ratio)
{
    return int(std::floor((logical - 1) * ratio)) + 1;
}

QMargins mostDevicePixels(const QMargins &logical, qreal ratio)
{
    return QMargins(mostDevicePixels(logical.left(), ratio), mostDevicePixels(logical.top(), ratio),
                    mostDevicePixels(logical.right(), ratio), mostDevicePixels(logical.bottom(), ratio));
}

// The frame the window manager draws around the window while it is neither maximised nor full
// screen, in device pixels: the thickest it has had so while exposed, or, before the window is
// first on the screen, the one the window manager says it will draw (asked once), else the one it
// has now. The window manager changes the frame and the window's state one after the other:
// xfwm4 thins the frame before it says that the window is maximised, so the frame Qt has with the
// state still normal may be the maximised one for a moment. A maximised or full-screen frame is
// never thicker than the normal one. What the window shows must fit once it is un-maximised:
// xfwm4 refuses to restore a window whose minimum is larger than that room.
QMargins normalFrame(QWindow &window, qreal ratio)
{
    static constexpr auto kThickest = "normalFrameDevicePixels";
    const QMargins now = mostDevicePixels(window.frameMargins(), ratio);
    static constexpr auto kAsked = "normalFrameAsked";
    if (!window.isExposed() && window.handle() && !window.property(kAsked).toBool()) {
        window.setProperty(kAsked, true);
        if (const std::optional<QMargins> told = X11FrameExtents::askBeforeShown(window))
            window.setProperty(kThickest, QVariant::fromValue(*told));
    }
    const QVariant remembered = window.property(kThickest);
    const bool normal = !(window.windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
    if (!normal || !window.isExposed())
        return remembered.isValid() ? remembered.value<QMargins>() : now;
    const QMargins before = remembered.value<QMargins>();
    const QMargins thickest(std::max(before.left(), now.left()), std::max(before.top(), now.top()),
                            std::max(before.right(), now.right()), std::max(before.bottom(), now.bottom()));
    window.setProperty(kThickest, QVariant::fromValue(thickest));
    return thickest;
}

} // namespace

QSize ScreenRoom::of(const QWidget &widget)
{
    const QWidget *window = widget.window();
    const QScreen *screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // In device pixels: the fewest the screen's available area may have, less the most its frame
    // may take; back in logical pixels, rounded down, so that the window's frame on the screen never
    // exceeds the area.
    const qreal ratio = screen->devicePixelRatio();
    const QSize available = screen->availableGeometry().size();
    QWindow *handle = window->windowHandle();
    const QMargins frame = handle && window->isWindow() ? normalFrame(*handle, ratio) : QMargins();
    const QSize device(fewestDevicePixels(available.width(), ratio) - frame.left() - frame.right(),
                       fewestDevicePixels(available.height(), ratio) - frame.top() - frame.bottom());
    return QSize(int(std::floor(device.width() / ratio)), int(std::floor(device.height() / ratio))).expandedTo(QSize(0, 0));
}

void ScreenRoom::watch(QWidget &widget, std::function<void()> changed)
{
    new RoomWatcher(widget, std::move(changed));
}

void ScreenRoom::keepMinimum(QWidget &widget, QSize wanted)
{
    const auto apply = [&widget, wanted] { widget.setMinimumSize(wanted.boundedTo(of(widget))); };
    apply();
    watch(widget, apply);
}
