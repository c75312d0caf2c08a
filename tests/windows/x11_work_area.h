#pragma once

// The desktop's work area on the test X server, a panel that takes its room, and whether a control
// lies where a user reaches it: inside the window as the server shows it, on the work area.

#include "windows/x11_desktop.h"

#include <QRect>
#include <QString>
#include <QWidget>

namespace X11Desktop {

// A desktop panel along the bottom of the screen, as a dock window that reserves its height
// (_NET_WM_STRUT_PARTIAL), for as long as this object lives.
class BottomPanel
{
public:
    explicit BottomPanel(int height)
        : m_window(xcb_generate_id(connection()))
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection())).data;
        const quint32 fill = 0x303040;
        xcb_create_window(connection(), XCB_COPY_FROM_PARENT, m_window, screen->root, 0,
                          int16_t(screen->height_in_pixels - height), screen->width_in_pixels, uint16_t(height), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, &fill);
        const quint32 dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(connection(), XCB_PROP_MODE_REPLACE, m_window, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM,
                            32, 1, &dock);
        const quint32 strut[12] = {0, 0, 0, quint32(height), 0, 0, 0, 0, 0, 0, 0, quint32(screen->width_in_pixels - 1)};
        xcb_change_property(connection(), XCB_PROP_MODE_REPLACE, m_window, atom("_NET_WM_STRUT_PARTIAL"),
                            XCB_ATOM_CARDINAL, 32, 12, strut);
        xcb_change_property(connection(), XCB_PROP_MODE_REPLACE, m_window, atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32,
                            4, strut);
        // Where it asks to be, at its size: window managers place other windows where they like.
        const quint32 width = screen->width_in_pixels;
        const quint32 y = screen->height_in_pixels - quint32(height);
        const quint32 place = 1 | 2 | 4 | 8 | 16 | 32; // user and program position and size, minimum, maximum
        const quint32 hints[18] = {place, 0, y, width, quint32(height), width, quint32(height), width, quint32(height)};
        xcb_change_property(connection(), XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NORMAL_HINTS,
                            XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
        xcb_map_window(connection(), m_window);
        xcb_flush(connection());
    }
    ~BottomPanel()
    {
        xcb_destroy_window(connection(), m_window);
        xcb_flush(connection());
    }
    BottomPanel(const BottomPanel &) = delete;
    BottomPanel &operator=(const BottomPanel &) = delete;

private:
    xcb_window_t m_window;
};

// The desktop's work area, as the window manager publishes it.
inline QRect workArea()
{
    const QList<quint32> area = windowProperty(rootWindow(), "_NET_WORKAREA");
    return area.size() >= 4 ? QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3])) : QRect();
}

// What is wrong with where `rect` (global, Qt's) lies for a user: off the screen's work area, or
// outside what the window shows on the server.
inline QString outOfReach(QWidget &window, const QRect &rect)
{
    const QRect onScreen = onServer(rect);
    if (!workArea().contains(onScreen))
        return QStringLiteral("off the work area");
    if (!frameOnScreen(xcb_window_t(window.winId())).contains(onScreen))
        return QStringLiteral("outside the window");
    return {};
}

// The same for a control, which must also not be cut by a scroll area or its parents.
inline QString outOfReach(QWidget &window, QWidget *control)
{
    if (!control || !control->isVisible())
        return QStringLiteral("not shown");
    if (control->visibleRegion().boundingRect() != control->rect())
        return QStringLiteral("cut off");
    return outOfReach(window, QRect(control->mapToGlobal(QPoint(0, 0)), control->size()));
}

} // namespace X11Desktop
