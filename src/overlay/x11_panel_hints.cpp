/*
 * Talks to the X server through Qt's xcb connection to keep the overlay panel's window floating.
 * It marks the window sticky, above and out of the taskbar and pager, reads back where the server
 * really has it, and moves or maps it there. On a mapped window the hints go to the window manager
 * as client messages sent to the root window; on an unmapped one they are written straight into
 * its properties. Requests are flushed before returning, and each entry point returns early when
 * there is no X connection.
 */
#include "overlay/x11_panel_hints.h"

#include <QGuiApplication>
#include <QRect>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// only_if_exists is 0, so the server creates the atom if needed. A failed request yields XCB_NONE,
// and the reply is freed either way.
xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_NONE);
    std::free(reply);
    return atom;
}

xcb_connection_t *x11Connection()
{
    // Null when there is no application, or when Qt's platform is not X11.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootOf(xcb_connection_t *connection)
{
    // Takes the root of the setup's first screen.
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// Asks the window manager for a change of a mapped window's property.
void sendToWindowManager(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t type,
                         const std::array<uint32_t, 5> &data)
{
    const xcb_window_t root = rootOf(connection);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    for (size_t index = 0; index < data.size(); ++index)
        message.data.data32[index] = data[index];
    // Sent to the root rather than the window, with the substructure masks a window manager
    // selects, so the window manager receives it as a request.
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
}

// xcb allocates each reply with malloc, so std::free releases it.
template<typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

// The hints as properties of a window that is not mapped (the window manager reads them when it
// takes the window on). Qt adds its own states when it maps the window itself; "above" is one of
// them, written here too for a window mapped without Qt.
void writeHints(xcb_connection_t *connection, xcb_window_t id)
{
    const uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, internAtom(connection, "_NET_WM_DESKTOP"),
                        XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    const std::array<xcb_atom_t, 4> states{
        internAtom(connection, "_NET_WM_STATE_STICKY"), internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
        internAtom(connection, "_NET_WM_STATE_SKIP_PAGER"), internAtom(connection, "_NET_WM_STATE_ABOVE")};
    // REPLACE writes the whole state list, dropping any state the window held before.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, internAtom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM,
                        32, uint32_t(states.size()), states.data());
}

} // namespace

void applyFloatingPanelHints(QWidget &window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    // winId() gives the native X window id, creating the native window if there is none yet.
    const auto id = xcb_window_t(window.winId());
    if (window.isVisible()) {
        constexpr uint32_t kAllDesktops = 0xFFFFFFFF;
        constexpr uint32_t kAdd = 1;
        constexpr uint32_t kFromApplication = 1;
        const xcb_atom_t state = internAtom(connection, "_NET_WM_STATE");
        // _NET_WM_DESKTOP's data holds the desktop, then the source indication; 1 marks a normal
        // application.
        sendToWindowManager(connection, id, internAtom(connection, "_NET_WM_DESKTOP"),
                            {kAllDesktops, kFromApplication, 0, 0, 0});
        // _NET_WM_STATE's data holds the action (1 adds), up to two states, then the source. ABOVE
        // goes in a message of its own.
        sendToWindowManager(connection, id, state,
                            {kAdd, internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                             internAtom(connection, "_NET_WM_STATE_SKIP_PAGER"), kFromApplication, 0});
        sendToWindowManager(connection, id, state,
                            {kAdd, internAtom(connection, "_NET_WM_STATE_ABOVE"), 0, kFromApplication, 0});
    } else {
        writeHints(connection, id);
    }
    xcb_flush(connection);
}

std::optional<PanelWindowState> panelWindowState(QWidget &window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return std::nullopt;
    const auto id = xcb_window_t(window.winId());
    const xcb_window_t root = rootOf(connection);
    const xcb_atom_t wmState = internAtom(connection, "WM_STATE");
    // All the questions go out at once; the answers are read after.
    const auto attributesAsked = xcb_get_window_attributes(connection, id);
    const auto geometryAsked = xcb_get_geometry(connection, id);
    // The geometry's position is relative to the parent, which may be the window manager's frame,
    // so the origin on the root comes from translating (0, 0).
    const auto originAsked = xcb_translate_coordinates(connection, id, root, 0, 0);
    const auto treeAsked = xcb_query_tree(connection, id);
    // Reads at most two 32-bit units of WM_STATE, of type WM_STATE; the first unit is the state.
    const auto stateAsked = xcb_get_property(connection, 0, id, wmState, wmState, 0, 2);
    const ReplyPointer<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, attributesAsked, nullptr), &std::free);
    const ReplyPointer<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection, geometryAsked, nullptr),
                                                          &std::free);
    const ReplyPointer<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(connection, originAsked, nullptr), &std::free);
    const ReplyPointer<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, treeAsked, nullptr), &std::free);
    const ReplyPointer<xcb_get_property_reply_t> state(xcb_get_property_reply(connection, stateAsked, nullptr),
                                                       &std::free);
    // A missing reply other than WM_STATE's gives no answer; a missing WM_STATE reply only counts
    // as no state.
    if (!attributes || !geometry || !origin || !tree)
        return std::nullopt;
    PanelWindowState result;
    result.frame = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    result.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    // Let go of by the window manager (or never taken on): not mapped, back on the root, no
    // WM_STATE (or a withdrawn one, 0).
    const bool hasState = state && state->type == wmState && xcb_get_property_value_length(state.get()) >= 4
        && *static_cast<const uint32_t *>(xcb_get_property_value(state.get())) != 0;
    // For example, an unmapped window whose parent is the root and whose WM_STATE is 0 is
    // withdrawn, while the same window still under a frame is not.
    result.withdrawn = attributes->map_state == XCB_MAP_STATE_UNMAPPED && tree->parent == root && !hasState;
    return result;
}

void placePanelWindow(QWidget &window, const QRect &frame)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    // The values follow the mask's bit order: x, y, width, height.
    const std::array<uint32_t, 4> values{uint32_t(frame.x()), uint32_t(frame.y()), uint32_t(frame.width()),
                                         uint32_t(frame.height())};
    xcb_configure_window(connection, xcb_window_t(window.winId()),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         values.data());
    xcb_flush(connection);
}

void mapPanelWindow(QWidget &window, const QRect &frame)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    const auto id = xcb_window_t(window.winId());
    // The hints and the frame are set before the map request, so the window manager finds them
    // when it takes the window on.
    writeHints(connection, id);
    placePanelWindow(window, frame);
    xcb_map_window(connection, id);
    xcb_flush(connection);
}
