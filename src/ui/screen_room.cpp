#include "ui/screen_room.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <functional>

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
        if (watched == &m_widget && event->type() == QEvent::Show)
            follow(m_widget.window()->windowHandle());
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

// The frame the window manager draws around the window while it is neither maximised nor full
// screen: the one it has now, or the one it had last so. A maximised window loses its borders
// under xfwm4 and metacity, yet what it shows must still fit once it is un-maximised: xfwm4
// refuses to restore a window whose minimum is larger than that room.
QMargins normalFrame(QWindow &window)
{
    static constexpr auto kRemembered = "normalFrameMargins";
    const bool normal = !(window.windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
    if (normal && window.isExposed()) {
        window.setProperty(kRemembered, QVariant::fromValue(window.frameMargins()));
        return window.frameMargins();
    }
    const QVariant remembered = window.property(kRemembered);
    return remembered.isValid() ? remembered.value<QMargins>() : window.frameMargins();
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
    const QSize available = screen->availableGeometry().size();
    QWindow *handle = window->windowHandle();
    const QMargins frame = handle && window->isWindow() ? normalFrame(*handle) : QMargins();
    return available.shrunkBy(frame).expandedTo(QSize(0, 0));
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
