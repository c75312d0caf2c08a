/*
 * Queries and moves the panel's native X window directly over xcb, regardless of what Qt believes
 * its geometry is. panelWindowState sends five requests first and only then collects their replies
 * into a PanelWindowState. placePanelWindow sends one configure request, and mapPanelWindow places
 * the window before mapping it. Each function needs a non-null connection from x11Connection and
 * otherwise does nothing.
 */
#include "overlay/x11_panel_window.h"

#include "ui/x11_connection.h"

#include <QRect>
#include <QWidget>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Blocks for one round trip; a failed request yields XCB_NONE, and freeing a null reply is
// harmless.
xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_NONE);
    std::free(reply);
    return atom;
}

// Owns an xcb reply, which is allocated with malloc and must be released with free.
template<typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

} // namespace

std::optional<PanelWindowState> panelWindowState(QWidget &window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return std::nullopt;
    const auto id = xcb_window_t(window.winId());
    const xcb_window_t root = x11RootOf(connection);
    // Interned before the batch, because the property request below needs the atom's value.
    const xcb_atom_t wmState = internAtom(connection, "WM_STATE");
    // All the questions go out at once; the answers are read after.
    const auto attributesAsked = xcb_get_window_attributes(connection, id);
    const auto geometryAsked = xcb_get_geometry(connection, id);
    const auto originAsked = xcb_translate_coordinates(connection, id, root, 0, 0);
    const auto treeAsked = xcb_query_tree(connection, id);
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
    // The WM_STATE reply may be missing, in which case the window counts as having no state; the
    // other four replies are required.
    if (!attributes || !geometry || !origin || !tree)
        return std::nullopt;
    PanelWindowState result;
    // The origin is the window's top-left corner translated into root coordinates; the size comes
    // from the geometry reply.
    result.frame = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    result.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    // Let go of by the window manager (or never taken on): not mapped, back on the root, no
    // WM_STATE (or a withdrawn one, 0).
    const bool hasState = state && state->type == wmState && xcb_get_property_value_length(state.get()) >= 4
        && *static_cast<const uint32_t *>(xcb_get_property_value(state.get())) != 0;
    // Example: unmapped, parent is the root and no WM_STATE gives true; once a window manager
    // reparents the window into a frame, its parent is no longer the root and it is not withdrawn.
    result.withdrawn = attributes->map_state == XCB_MAP_STATE_UNMAPPED && tree->parent == root && !hasState;
    return result;
}

void placePanelWindow(QWidget &window, const QRect &frame)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    const std::array<uint32_t, 4> values{uint32_t(frame.x()), uint32_t(frame.y()), uint32_t(frame.width()),
                                         uint32_t(frame.height())};
    // Sets position and size in one request; the values follow the mask bits in the order X, Y,
    // WIDTH, HEIGHT.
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
    // Placed first so the window shows up at `frame` rather than where it was last left.
    placePanelWindow(window, frame);
    xcb_map_window(connection, xcb_window_t(window.winId()));
    xcb_flush(connection);
}
