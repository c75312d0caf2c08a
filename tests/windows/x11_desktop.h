#pragma once

// What a test reads from the X server itself, through the application's own connection: window
// properties, the frame a window really has on the root, its shapes, a grab of the whole screen
// (once it shows what the app did, with a compositing manager too), and a real pointer (xdotool).

#include "ui/x11_connection.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegion>
#include <QScreen>
#include <QStringList>
#include <QtCore/qtestsupport_core.h>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace X11Desktop {

inline xcb_connection_t *connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

inline xcb_window_t rootWindow()
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
}

inline xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_NONE);
    std::free(reply);
    return value;
}

inline xcb_atom_t atom(const char *name)
{
    return atom(connection(), name);
}

// A 32-bit list property (cardinals, windows or atoms).
inline QList<quint32> windowProperty(xcb_window_t window, const char *name)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection(), xcb_get_property(connection(), 0, window, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
        nullptr);
    QList<quint32> values;
    if (reply && reply->format == 32) {
        const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
        values = QList<quint32>(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

inline quint32 activeWindow()
{
    return windowProperty(rootWindow(), "_NET_ACTIVE_WINDOW").value(0);
}

// Where the window really is on the root window, and its size, as the server has them.
inline QRect frameOnRoot(xcb_window_t window)
{
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(connection(), xcb_get_geometry(connection(), window), nullptr), &std::free);
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> origin(
        xcb_translate_coordinates_reply(connection(),
                                        xcb_translate_coordinates(connection(), window, rootWindow(), 0, 0), nullptr),
        &std::free);
    if (!geometry || !origin)
        return {};
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

// Whether the window is on the screen: mapped, and so are all its ancestors (the window manager's
// frame among them).
inline bool isViewable(xcb_window_t window)
{
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(connection(), xcb_get_window_attributes(connection(), window), nullptr),
        &std::free);
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// Whether no window manager manages the window: it bypasses them (override-redirect) and is in
// no client list, so no taskbar, pager or window cycling shows it.
inline bool isUnmanaged(xcb_window_t window)
{
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(connection(), xcb_get_window_attributes(connection(), window), nullptr),
        &std::free);
    return attributes && attributes->override_redirect
        && !windowProperty(rootWindow(), "_NET_CLIENT_LIST").contains(window);
}

// The root's children from the bottom of the stack to its top.
inline QList<xcb_window_t> stackingOrder()
{
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(connection(), xcb_query_tree(connection(), rootWindow()), nullptr), &std::free);
    if (!tree)
        return {};
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    return QList<xcb_window_t>(children, children + xcb_query_tree_children_length(tree.get()));
}

// Whether the window stands above every window on the screen that a window manager manages
// (the frames it puts around them among them).
inline bool isAboveManagedWindows(xcb_window_t window)
{
    const QList<xcb_window_t> order = stackingOrder();
    const qsizetype own = order.indexOf(window);
    if (own < 0)
        return false;
    for (qsizetype index = own + 1; index < order.size(); ++index) {
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(connection(), xcb_get_window_attributes(connection(), order.at(index)),
                                            nullptr),
            &std::free);
        if (attributes && !attributes->override_redirect && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            return false;
    }
    return true;
}

// Notes when this connection delivers the change of a property of a window.
class PropertyChangeSeen final : public QAbstractNativeEventFilter
{
public:
    PropertyChangeSeen(xcb_window_t window, xcb_atom_t property)
        : m_window(window)
        , m_property(property)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~PropertyChangeSeen() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    PropertyChangeSeen(const PropertyChangeSeen &) = delete;
    PropertyChangeSeen &operator=(const PropertyChangeSeen &) = delete;

    bool seen() const { return m_seen; }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if (type == "xcb_generic_event_t" && (event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY) {
            const auto *change = static_cast<const xcb_property_notify_event_t *>(message);
            m_seen = m_seen || (change->window == m_window && change->atom == m_property);
        }
        return false;
    }

private:
    xcb_window_t m_window;
    xcb_atom_t m_property;
    bool m_seen = false;
};

// Waits until the window manager has handled everything the server gave it before this call, and
// the app has taken in what the server told it meanwhile: the requests of this connection so far
// (a window moved, shown or hidden), the events they made, and the window manager's answers to
// them (a move, a frame, an expose). It asks the window manager for the frame extents of a window
// of its own that it has never seen (_NET_REQUEST_FRAME_EXTENTS), which the window manager
// answers by setting them on that window once it has dealt with every event before the request;
// the app has taken in all that came before once it has delivered that change. False when no
// answer came within the time-out.
inline bool windowManagerRoundTrip(int timeoutMs = 10000)
{
    xcb_connection_t *const c = connection();
    const xcb_window_t probe = xcb_generate_id(c);
    const uint32_t propertyChanges = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, rootWindow(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &propertyChanges);
    const PropertyChangeSeen answer(probe, atom("_NET_FRAME_EXTENTS"));
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = probe;
    request.type = atom("_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(c, 0, rootWindow(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&request));
    xcb_flush(c);
    const bool answered = QTest::qWaitFor([&answer] { return answer.seen(); }, timeoutMs);
    // What the events before the answer gave the app's windows (an expose, a new place) is
    // delivered now.
    QCoreApplication::processEvents();
    xcb_destroy_window(c, probe);
    xcb_flush(c);
    return answered;
}

// Asks the window manager to close the window, as its close button does, or a pager or a task bar
// (_NET_CLOSE_WINDOW): it hands the window WM_DELETE_WINDOW.
inline void closeByWindowManager(xcb_window_t window)
{
    x11AskWindowManager(connection(), window, atom("_NET_CLOSE_WINDOW"), {XCB_CURRENT_TIME, 2 /* from a pager */});
}

// Where the window shows on the screen: its frame on the root once it is viewable, none before
// (while the window manager takes a window on, it may pass through other places unmapped).
inline QRect frameOnScreen(xcb_window_t window)
{
    return isViewable(window) ? frameOnRoot(window) : QRect();
}

// The window's bounding or input shape (window coordinates); the whole window when unshaped.
inline QRegion shape(xcb_window_t window, xcb_shape_kind_t kind)
{
    std::unique_ptr<xcb_shape_get_rectangles_reply_t, decltype(&std::free)> reply(
        xcb_shape_get_rectangles_reply(connection(), xcb_shape_get_rectangles(connection(), window, kind), nullptr),
        &std::free);
    QRegion region;
    if (!reply)
        return region;
    const xcb_rectangle_t *rectangles = xcb_shape_get_rectangles_rectangles(reply.get());
    for (int index = 0; index < xcb_shape_get_rectangles_rectangles_length(reply.get()); ++index)
        region += QRect(rectangles[index].x, rectangles[index].y, rectangles[index].width, rectangles[index].height);
    return region;
}

// What a part of the screen shows (server coordinates): the root window's pixels there, as a
// person sees them. The server answers after every request of the app's before it (a frame the app
// has put on the screen).
inline QImage grabScreen(const QRect &part)
{
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
        xcb_get_image_reply(connection(),
                            xcb_get_image(connection(), XCB_IMAGE_FORMAT_Z_PIXMAP, rootWindow(), int16_t(part.x()),
                                          int16_t(part.y()), uint16_t(part.width()), uint16_t(part.height()), ~0u),
                            nullptr),
        &std::free);
    if (!reply || reply->depth != 24)
        return {};
    const QImage image(xcb_get_image_data(reply.get()), part.width(), part.height(), QImage::Format_RGB32);
    return image.copy();
}

// What the whole screen shows, at the size the root has now (RandR may have grown it since the app
// connected).
inline QImage grabScreen()
{
    return grabScreen(QRect(QPoint(), frameOnRoot(rootWindow()).size()));
}

// Waits until the screen shows all that the app's requests so far did to it. With a compositing
// manager the screen is what it paints, once it has taken in the changes: a window hidden or gone
// goes on showing until then, one shown or drawn anew shows late. A window of one pixel, of another
// colour than the screen's top-left corner shows, is put there and taken away again; the compositor
// paints the changes in the order the server made them, so once that pixel has shown and gone, all
// before it shows. Without one the server draws at once. False when the screen did not follow
// within the time-out.
inline bool screenRoundTrip(int timeoutMs = 10000)
{
    const QRect corner(0, 0, 1, 1);
    const auto cornerColour = [&corner] {
        const QImage shot = grabScreen(corner);
        return shot.isNull() ? std::optional<QRgb>() : std::optional<QRgb>(shot.pixel(0, 0) & RGB_MASK);
    };
    const std::optional<QRgb> before = cornerColour();
    if (!before)
        return false;
    const QRgb probeColour = ~*before & RGB_MASK;
    xcb_connection_t *const c = connection();
    const xcb_window_t probe = xcb_generate_id(c);
    const uint32_t attributes[] = {probeColour, 1}; // its colour, and no window manager takes it on
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, rootWindow(), int16_t(corner.x()), int16_t(corner.y()),
                      uint16_t(corner.width()), uint16_t(corner.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, attributes);
    xcb_map_window(c, probe);
    xcb_flush(c);
    const bool shown = QTest::qWaitFor([&] { return cornerColour() == probeColour; }, timeoutMs);
    xcb_destroy_window(c, probe);
    xcb_flush(c);
    return shown
        && QTest::qWaitFor(
               [&] {
                   const std::optional<QRgb> now = cornerColour();
                   return now && *now != probeColour;
               },
               timeoutMs);
}

// Device pixels per logical pixel of Qt's (QT_SCALE_FACTOR, Xft.dpi) on the primary screen.
inline qreal displayScale()
{
    return QGuiApplication::primaryScreen()->devicePixelRatio();
}

// Where a point or a frame of Qt's is on the server, for the tests' servers with one screen at
// the origin: scaled and rounded as Qt itself hands geometry to the server.
inline QPoint onServer(QPoint logical)
{
    return logical * displayScale();
}

inline QRect onServer(const QRect &logical)
{
    return QRect(onServer(logical.topLeft()), logical.size() * displayScale());
}

// Moves the pointer, or presses or releases its left button, through the X server.
inline bool pointer(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

inline bool pointerTo(QPoint point)
{
    return pointer({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
}

// A real click of the pointer at a point of the desktop.
inline bool clickAt(QPoint point)
{
    return pointer({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                    QStringLiteral("click"), QStringLiteral("1")});
}

} // namespace X11Desktop
