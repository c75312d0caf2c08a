#include "overlay/panel_stack_keeper.h"

#include "ui/x11_connection.h"

#include <QRect>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

template<typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

// Where the window belongs among the root's children: right below the lowest window that shows
// above every window a window manager manages and is managed by none either (a screen locker, a
// menu), or at the top of all when there is none. As high as that, a window manager that stacks
// its windows relative to windows of its own it keeps unmapped never puts one above it. Nor does
// it ever go above another program's unmanaged window that covers it whole and shows above a
// managed window (a screen locker), wherever the window manager stacked its own windows: one raises
// a window that asks to be raised above a locker. One below every managed window (an animated
// wallpaper, a desktop widget) is part of the desktop, beneath them all.
struct StackPlace
{
    xcb_window_t ceiling = XCB_NONE; // the window to stay below; none: the top of all
    bool isThere = false;            // the window is in that place already
};

QRect rectOf(const xcb_get_geometry_reply_t &geometry)
{
    const int border = geometry.border_width;
    return QRect(geometry.x, geometry.y, geometry.width + 2 * border, geometry.height + 2 * border);
}

StackPlace stackPlace(xcb_connection_t *connection, xcb_window_t root, xcb_window_t own)
{
    StackPlace place;
    const ReplyPointer<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr), &std::free);
    if (!tree)
        return place;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    // All the questions go out at once; the answers are read after, from the bottom of the stack.
    std::vector<xcb_get_window_attributes_cookie_t> asked;
    asked.reserve(size_t(count));
    for (int index = 0; index < count; ++index)
        asked.push_back(xcb_get_window_attributes(connection, children[index]));
    int ownIndex = -1;
    struct Shown
    {
        int index;
        bool managed;
        bool drawn; // not input-only (a window manager's guard window at the bottom is)
    };
    std::vector<Shown> shown; // the other windows on the screen, from the bottom
    for (int index = 0; index < count; ++index) {
        const ReplyPointer<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(connection, asked[size_t(index)], nullptr), &std::free);
        if (children[index] == own)
            ownIndex = index;
        else if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            shown.push_back({index, !attributes->override_redirect, attributes->_class != XCB_WINDOW_CLASS_INPUT_ONLY});
    }
    // The lowest unmanaged window above the last managed one.
    int ceilingIndex = -1;
    for (const Shown &window : shown) {
        if (window.managed)
            ceilingIndex = -1;
        else if (ceilingIndex < 0)
            ceilingIndex = window.index;
    }
    // The lowest window of another program's that is managed by none, covers the window and shows
    // above a managed window that draws (with none, above the bottom of the stack).
    const auto lowestManaged =
        std::find_if(shown.cbegin(), shown.cend(), [](const Shown &window) { return window.managed && window.drawn; });
    const int desktopTop = lowestManaged == shown.cend() ? -1 : lowestManaged->index;
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const auto isForeign = [setup](xcb_window_t window) {
        return (window & ~setup->resource_id_mask) != setup->resource_id_base;
    };
    const xcb_get_geometry_cookie_t ownAsked = xcb_get_geometry(connection, own);
    std::vector<std::pair<int, xcb_get_geometry_cookie_t>> covers;
    for (const Shown &window : shown) {
        if (!window.managed && window.index > desktopTop && isForeign(children[window.index]))
            covers.emplace_back(window.index, xcb_get_geometry(connection, children[window.index]));
    }
    const ReplyPointer<xcb_get_geometry_reply_t> ownGeometry(xcb_get_geometry_reply(connection, ownAsked, nullptr),
                                                             &std::free);
    int coverIndex = -1;
    for (const auto &[index, cookie] : covers) {
        const ReplyPointer<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection, cookie, nullptr),
                                                              &std::free);
        if (coverIndex < 0 && ownGeometry && geometry && rectOf(*geometry).contains(rectOf(*ownGeometry)))
            coverIndex = index;
    }
    if (coverIndex >= 0 && (ceilingIndex < 0 || coverIndex < ceilingIndex))
        ceilingIndex = coverIndex;
    if (ceilingIndex >= 0)
        place.ceiling = children[ceilingIndex];
    place.isThere = ceilingIndex >= 0 ? ownIndex == ceilingIndex - 1 : ownIndex == count - 1;
    return place;
}

} // namespace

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
    const ReplyPointer<xcb_get_window_attributes_reply_t> attributes(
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
            restack();
        break;
    }
    case XCB_MAP_NOTIFY: {
        const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(event);
        if (map->event == m_root && map->window != own && !map->override_redirect)
            restack();
        break;
    }
    default:
        break;
    }
    return false; // Qt hears of it too
}

void PanelStackKeeper::restack()
{
    if (!m_window.isVisible())
        return;
    if (!m_root) {
        m_window.raise();
        return;
    }
    xcb_connection_t *connection = x11Connection();
    const auto own = xcb_window_t(m_window.winId());
    const StackPlace place = stackPlace(connection, m_root, own);
    if (place.isThere)
        return;
    if (place.ceiling == XCB_NONE) {
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(connection, own, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    } else {
        const std::array<uint32_t, 2> values{place.ceiling, XCB_STACK_MODE_BELOW};
        xcb_configure_window(connection, own, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values.data());
    }
    xcb_flush(connection);
}

#include "moc_panel_stack_keeper.cpp"
