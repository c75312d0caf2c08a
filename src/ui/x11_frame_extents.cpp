#include "ui/x11_frame_extents.h"

#include "ui/x11_connection.h"

#include <QWindow>

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

using Reply = std::unique_ptr<void, decltype(&std::free)>;

// How long the window manager may take to answer: it answers at once when it is idle, but it
// may be busy with a burst of other windows.
constexpr std::chrono::milliseconds kAnswerWait(1000);

// A connection of its own to the same X server: waiting on it for the answer leaves the events
// the app's own connection has queued to Qt.
class OwnConnection
{
public:
    OwnConnection()
        : m_connection(xcb_connect(qgetenv("DISPLAY").constData(), nullptr))
    {
    }
    ~OwnConnection() { xcb_disconnect(m_connection); }
    OwnConnection(const OwnConnection &) = delete;
    OwnConnection &operator=(const OwnConnection &) = delete;

    bool isOpen() const { return !xcb_connection_has_error(m_connection); }
    xcb_connection_t *get() const { return m_connection; }

    xcb_atom_t atom(const char *name) const { return x11Atom(m_connection, name); }

    // The 32-bit values of a property of `window`; empty when it has none.
    QList<quint32> property(xcb_window_t window, xcb_atom_t name) const
    {
        const Reply reply(xcb_get_property_reply(m_connection,
                                                 xcb_get_property(m_connection, 0, window, name,
                                                                  XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                                                 nullptr),
                          &std::free);
        const auto *values = static_cast<xcb_get_property_reply_t *>(reply.get());
        if (!values || values->format != 32)
            return {};
        const auto *data = static_cast<const quint32 *>(xcb_get_property_value(values));
        return QList<quint32>(data, data + xcb_get_property_value_length(values) / 4);
    }

    // Waits for the server's report that `name` changed on `window`; false when none came in
    // time or the connection broke.
    bool waitForChange(xcb_window_t window, xcb_atom_t name) const
    {
        const auto deadline = std::chrono::steady_clock::now() + kAnswerWait;
        pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        for (;;) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                const Reply owned(event, &std::free);
                const auto *change = reinterpret_cast<const xcb_property_notify_event_t *>(event);
                if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && change->window == window
                    && change->atom == name)
                    return true;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || xcb_connection_has_error(m_connection)
                || poll(&descriptor, 1, int(left.count())) <= 0)
                return false;
        }
    }

private:
    xcb_connection_t *const m_connection;
};

} // namespace

std::optional<QMargins> X11FrameExtents::askBeforeShown(const QWindow &window)
{
    if (!x11Connection() || !window.handle())
        return std::nullopt;
    const OwnConnection connection;
    if (!connection.isOpen())
        return std::nullopt;
    const xcb_window_t root = x11RootOf(connection.get());
    const xcb_atom_t request = connection.atom("_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = connection.atom("_NET_FRAME_EXTENTS");
    if (!connection.property(root, connection.atom("_NET_SUPPORTED")).contains(request))
        return std::nullopt;
    const auto id = xcb_window_t(window.winId());
    const uint32_t propertyChanges = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection.get(), id, XCB_CW_EVENT_MASK, &propertyChanges);
    x11AskWindowManager(connection.get(), id, request);
    if (!connection.waitForChange(id, extents))
        return std::nullopt;
    const QList<quint32> frame = connection.property(id, extents); // left, right, top, bottom
    if (frame.size() < 4)
        return std::nullopt;
    return QMargins(int(frame[0]), int(frame[2]), int(frame[1]), int(frame[3]));
}
