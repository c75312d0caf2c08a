#include "ui/x11_window_place.h"

#include "ui/x11_connection.h"

#include <QWidget>

#include <cstdlib>
#include <memory>
#include <utility>

void X11WindowPlace::remember(const QWidget &window)
{
    m_place.reset();
    xcb_connection_t *connection = x11Connection();
    if (!connection || !window.internalWinId())
        return;
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> origin(
        xcb_translate_coordinates_reply(
            connection,
            xcb_translate_coordinates(connection, xcb_window_t(window.internalWinId()), x11RootOf(connection), 0, 0),
            nullptr),
        &std::free);
    if (origin)
        m_place = QPoint(origin->dst_x, origin->dst_y);
}

void X11WindowPlace::restore(const QWidget &window)
{
    const std::optional<QPoint> place = std::exchange(m_place, std::nullopt);
    xcb_connection_t *connection = x11Connection();
    if (!place || !connection || !window.internalWinId())
        return;
    // The window manager lets a window it does not manage go where it asks; mapped, the window
    // is taken on where it is (Qt marks its position as the user's, its gravity static).
    const uint32_t position[] = {uint32_t(place->x()), uint32_t(place->y())};
    xcb_configure_window(connection, xcb_window_t(window.internalWinId()), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y,
                         position);
    xcb_flush(connection);
}
