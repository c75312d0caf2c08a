#include "overlay/panel_stack_keeper.h"

#include "ui/x11_connection.h"

#include <QWidget>

#include <cstdlib>
#include <memory>

PanelStackKeeper::PanelStackKeeper(QWidget &window)
    : QObject(&window)
    , m_window(window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    m_root = x11RootOf(connection);
    // Hear of every top-level window mapped or restacked, on top of what Qt already listens to on
    // the root window (a client's event mask is one per window and client).
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, m_root), nullptr),
        &std::free);
    const uint32_t mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, m_root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    qGuiApp->installNativeEventFilter(this);
}

PanelStackKeeper::~PanelStackKeeper()
{
    if (m_root && qGuiApp)
        qGuiApp->removeNativeEventFilter(this);
}

bool PanelStackKeeper::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || !m_window.isVisible())
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const auto own = xcb_window_t(m_window.winId());
    switch (event->response_type & 0x7f) {
    case XCB_CONFIGURE_NOTIFY: {
        const auto *configure = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
        if (configure->event == m_root && configure->window != own && !configure->override_redirect)
            raise();
        break;
    }
    case XCB_MAP_NOTIFY: {
        const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(event);
        if (map->event == m_root && map->window != own && !map->override_redirect)
            raise();
        break;
    }
    default:
        break;
    }
    return false; // Qt hears of it too
}

void PanelStackKeeper::raise()
{
    xcb_connection_t *connection = x11Connection();
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(connection, xcb_window_t(m_window.winId()), XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(connection);
}

#include "moc_panel_stack_keeper.cpp"
