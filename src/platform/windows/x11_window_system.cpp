/*
 * Lists and tracks the desktop's top-level windows over a private XCB connection, using EWMH root
 * properties. The constructor connects, loads the EWMH atoms, subscribes to property changes on
 * the root window and watches the connection's socket with a QSocketNotifier. Root changes only
 * set flags: readWindows rereads the stacking list and current desktop when they are stale, and
 * handleEvents recomputes the frontmost application when the active window changed. Any read that
 * waits for a reply can pull events off the socket without the notifier seeing them, so each such
 * read ends with scheduleEventHandling, which queues handleEvents on the event loop.
 */
#include "platform/windows/x11_window_system.h"

#include "platform/windows/bundle_identifiers.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// XCB allocates replies, errors and events with malloc, so they are released with std::free.
struct FreeDeleter
{
    void operator()(void *pointer) const { std::free(pointer); }
};
template<typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;
using PropertyReply = Reply<xcb_get_property_reply_t>;

// Enough for any title; longer ones are cut (lengths count 32-bit units).
constexpr uint32_t kTextLength = 1024;
// Room for up to 8192 window ids in _NET_CLIENT_LIST_STACKING, since the length counts 32-bit
// units.
constexpr uint32_t kListLength = 8192;
// The _NET_WM_DESKTOP value for a window shown on every desktop; also used when a window has no
// desktop property, so that window counts as on screen.
constexpr uint32_t kAllDesktops = 0xFFFFFFFF;

// The reply, or none; an error (the window is gone, most often) sets `failed`.
template<typename R, typename Cookie, typename Fetch>
Reply<R> take(xcb_connection_t *connection, Cookie cookie, Fetch fetch, bool &failed)
{
    // `failed` is only ever set, never cleared, so one flag can gather the errors of several
    // replies; a reply and an error can both be null.
    xcb_generic_error_t *error = nullptr;
    Reply<R> reply(fetch(connection, cookie, &error));
    if (error) {
        failed = true;
        std::free(error);
    }
    return reply;
}

PropertyReply takeProperty(xcb_connection_t *connection, xcb_get_property_cookie_t cookie, bool &failed)
{
    return take<xcb_get_property_reply_t>(connection, cookie, xcb_get_property_reply, failed);
}

// Empty for a missing reply or one not in 8-bit format, so text readers get no bytes rather than
// misread ones.
QByteArray bytesOf(const PropertyReply &reply)
{
    if (!reply || reply->format != 8)
        return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())), xcb_get_property_value_length(reply.get()));
}

// The 32-bit values of a property (cardinals, atoms, window ids).
std::vector<uint32_t> valuesOf(const PropertyReply &reply)
{
    if (!reply || reply->format != 32)
        return {};
    // The value length counts bytes, hence the division by 4 for 32-bit items.
    const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

// The first 32-bit value; none when the property is missing, empty or not 32-bit.
std::optional<uint32_t> cardinalOf(const PropertyReply &reply)
{
    const std::vector<uint32_t> values = valuesOf(reply);
    return values.empty() ? std::nullopt : std::optional<uint32_t>(values.front());
}

// The requests of one window, sent together and answered together.
struct WindowRequests
{
    // Cookies for every property and geometry request of one window, sent in one pass so the
    // server answers them all before any is waited for.
    xcb_window_t window;
    xcb_get_property_cookie_t netName, name, windowClass, processId, state, desktop, frameExtents;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t origin;
};

struct OwnerRequests
{
    xcb_get_property_cookie_t windowClass, processId;
};

} // namespace

// Owns the XCB connection and everything tied to it; readWindows and updateFrontmostApplication
// reach the server only through it.
struct X11WindowSystem::Connection
{
    xcb_connection_t *connection = nullptr;
    int screenNumber = 0;
    xcb_window_t root = XCB_NONE;
    xcb_ewmh_connection_t ewmh{};
    bool ewmhReady = false; // a failed set-up frees its own memory
    std::unique_ptr<QSocketNotifier> notifier;

    // The root's window list (bottom to top) and current desktop, read again after they change.
    bool rootStateStale = true;
    std::vector<xcb_window_t> stacking;
    uint32_t currentDesktop = 0;

    // The notifier watches the connection's file descriptor, so it goes first; the EWMH atom
    // tables are wiped only when their set-up succeeded, and the connection is closed last.
    ~Connection()
    {
        notifier.reset();
        if (ewmhReady)
            xcb_ewmh_connection_wipe(&ewmh);
        xcb_disconnect(connection);
    }

    // Reads from offset 0, at most `length` 32-bit units, of any type, without deleting the
    // property.
    xcb_get_property_cookie_t property(xcb_window_t window, xcb_atom_t atom, uint32_t length) const
    {
        return xcb_get_property(connection, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, length);
    }

    OwnerRequests requestOwner(xcb_window_t window) const
    {
        return {property(window, XCB_ATOM_WM_CLASS, kTextLength), property(window, ewmh._NET_WM_PID, 1)};
    }

    bool broken() const { return xcb_connection_has_error(connection) != 0; }
};

namespace {

// Who owns the window by its WM_CLASS and _NET_WM_PID; none without a class.
std::optional<WindowApplication> ownerOf(const PropertyReply &windowClass, const PropertyReply &processId)
{
    // WM_CLASS holds "instance\0class\0", so "xterm\0XTerm\0" splits into "xterm", "XTerm" and a
    // trailing empty piece; a missing or empty property splits into one empty piece and yields no
    // owner.
    const QList<QByteArray> names = bytesOf(windowClass).split('\0');
    if (names.isEmpty() || (names.size() == 1 && names.front().isEmpty()))
        return std::nullopt;
    const QString instance = QString::fromLocal8Bit(names.value(0));
    const QString className = QString::fromLocal8Bit(names.value(1));
    const BundleIdentifiers::Application application = BundleIdentifiers::forWindowClass(instance, className);
    std::optional<qint64> pid;
    // processId stays none when _NET_WM_PID is missing or not 32-bit.
    if (const auto value = cardinalOf(processId))
        pid = *value;
    return WindowApplication{application.bundleIdentifier, application.name, pid};
}

QString titleOf(const PropertyReply &netName, const PropertyReply &name, xcb_atom_t utf8String)
{
    // An empty _NET_WM_NAME also falls back to WM_NAME, which is decoded as UTF-8 only when typed
    // UTF8_STRING and as Latin-1 otherwise.
    const QByteArray utf8 = bytesOf(netName);
    if (!utf8.isEmpty())
        return QString::fromUtf8(utf8);
    const QByteArray legacy = bytesOf(name);
    return name && name->type == utf8String ? QString::fromUtf8(legacy) : QString::fromLatin1(legacy);
}

} // namespace

// Each early return leaves m_connection null, so isConnected is false, and the local Connection
// cleans up whatever was set up.
X11WindowSystem::X11WindowSystem(qint64 ownProcessId, const QByteArray &displayName, QObject *parent)
    : WindowSystem(parent)
    , m_ownProcessId(ownProcessId)
{
    auto x = std::make_unique<Connection>();
    x->connection = xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &x->screenNumber);
    if (x->broken())
        return; // the Connection's destructor disconnects
    xcb_intern_atom_cookie_t *atoms = xcb_ewmh_init_atoms(x->connection, &x->ewmh);
    // Waits for all the atom replies; a failure leaves ewmhReady false so the destructor skips the
    // wipe.
    x->ewmhReady = xcb_ewmh_init_atoms_replies(&x->ewmh, atoms, nullptr) != 0;
    if (!x->ewmhReady || x->screenNumber >= x->ewmh.nb_screens)
        return;
    x->root = x->ewmh.screens[x->screenNumber]->root;
    // Property changes on the root carry the active window, stacking list and current desktop
    // changes that readPendingEvents looks for.
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(x->connection, x->root, XCB_CW_EVENT_MASK, &events);
    xcb_flush(x->connection);
    x->notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(x->connection), QSocketNotifier::Read);
    connect(x->notifier.get(), &QSocketNotifier::activated, this, &X11WindowSystem::handleEvents);
    // Stored only once everything succeeded, so the other methods can assume a root window, EWMH
    // atoms and a notifier.
    m_connection = std::move(x);
    // Records who is in front at start without sending applicationActivated.
    updateFrontmostApplication(false);
}

X11WindowSystem::~X11WindowSystem() = default;

bool X11WindowSystem::isConnected() const
{
    return m_connection && !m_connection->broken();
}

QCoro::Task<QList<WindowInfo>> X11WindowSystem::windows()
{
    // The work is synchronous; a WindowSystemError thrown by readWindows comes out of the awaited
    // task.
    co_return readWindows();
}

QList<WindowInfo> X11WindowSystem::readWindows()
{
    if (!isConnected())
        throw WindowSystemError(QStringLiteral("No connection to the X server"));
    Connection &x = *m_connection;
    // Drains queued events first so a root change that arrived since the last listing marks the
    // cached stacking list stale before it is used.
    readPendingEvents();
    if (x.rootStateStale) {
        // Cleared before the read and set again on failure, so a failed read is retried by the
        // next listing.
        x.rootStateStale = false;
        const auto stackingCookie = x.property(x.root, x.ewmh._NET_CLIENT_LIST_STACKING, kListLength);
        const auto desktopCookie = x.property(x.root, x.ewmh._NET_CURRENT_DESKTOP, 1);
        bool failed = false;
        const PropertyReply stacking = takeProperty(x.connection, stackingCookie, failed);
        const PropertyReply desktop = takeProperty(x.connection, desktopCookie, failed);
        // A property of type XCB_NONE does not exist, meaning no EWMH window manager publishes a
        // stacking list.
        if (failed || !stacking || stacking->type == XCB_NONE) {
            x.rootStateStale = true;
            // The replies just waited for may have brought events with them.
            scheduleEventHandling();
            throw WindowSystemError(x.broken() ? QStringLiteral("The connection to the X server was lost")
                                               : QStringLiteral("The window manager lists no windows"));
        }
        x.stacking = valuesOf(stacking);
        x.currentDesktop = cardinalOf(desktop).value_or(0);
    }

    // Every request of every window first, front to back; then the answers in the same order.
    std::vector<WindowRequests> requests;
    requests.reserve(x.stacking.size());
    // The stacking list runs bottom to top, so walking it in reverse sends the requests, and
    // builds the result, front to back.
    for (auto window = x.stacking.rbegin(); window != x.stacking.rend(); ++window) {
        const OwnerRequests owner = x.requestOwner(*window);
        requests.push_back({*window, x.property(*window, x.ewmh._NET_WM_NAME, kTextLength),
                            x.property(*window, XCB_ATOM_WM_NAME, kTextLength), owner.windowClass, owner.processId,
                            x.property(*window, x.ewmh._NET_WM_STATE, 64), x.property(*window, x.ewmh._NET_WM_DESKTOP, 1),
                            x.property(*window, x.ewmh._NET_FRAME_EXTENTS, 4), xcb_get_geometry(x.connection, *window),
                            xcb_translate_coordinates(x.connection, *window, x.root, 0, 0)});
    }

    // Waiting for one more answer, sent last, brings in all the others in one go; reading them
    // one by one as they trickle in costs a wake-up each (five times slower for 50 windows).
    std::free(xcb_get_input_focus_reply(x.connection, xcb_get_input_focus(x.connection), nullptr));

    QList<WindowInfo> windows;
    windows.reserve(qsizetype(requests.size()));
    for (const WindowRequests &request : requests) {
        // Set by any failed request of this window; the window may close between the listing and
        // these requests.
        bool gone = false;
        const PropertyReply netName = takeProperty(x.connection, request.netName, gone);
        const PropertyReply name = takeProperty(x.connection, request.name, gone);
        const PropertyReply windowClass = takeProperty(x.connection, request.windowClass, gone);
        const PropertyReply processId = takeProperty(x.connection, request.processId, gone);
        const PropertyReply state = takeProperty(x.connection, request.state, gone);
        const PropertyReply desktop = takeProperty(x.connection, request.desktop, gone);
        const PropertyReply frameExtents = takeProperty(x.connection, request.frameExtents, gone);
        const auto geometry = take<xcb_get_geometry_reply_t>(x.connection, request.geometry, xcb_get_geometry_reply, gone);
        const auto origin = take<xcb_translate_coordinates_reply_t>(x.connection, request.origin,
                                                                    xcb_translate_coordinates_reply, gone);
        if (gone || !geometry || !origin)
            continue; // closed while it was read

        const std::vector<uint32_t> states = valuesOf(state);
        // _NET_WM_STATE_HIDDEN marks a minimised or otherwise unmapped-by-the-manager window.
        const bool hidden = std::find(states.begin(), states.end(), x.ewmh._NET_WM_STATE_HIDDEN) != states.end();
        const uint32_t onDesktop = cardinalOf(desktop).value_or(kAllDesktops);
        const std::vector<uint32_t> extents = valuesOf(frameExtents); // left, right, top, bottom
        const auto extent = [&extents](size_t index) { return index < extents.size() ? int(extents[index]) : 0; };

        WindowInfo info;
        info.id = request.window;
        info.title = titleOf(netName, name, x.ewmh.UTF8_STRING);
        info.owner = ownerOf(windowClass, processId);
        // Translate gives the client area's origin in root coordinates and the frame extents are
        // added around it: origin (100, 50), size 800×600, extents left 2, right 2, top 30, bottom
        // 2 give QRect(98, 20, 804, 632); missing extents count as 0.
        info.frame = QRect(origin->dst_x - extent(0), origin->dst_y - extent(2), geometry->width + extent(0) + extent(1),
                           geometry->height + extent(2) + extent(3));
        info.isOnScreen = !hidden && (onDesktop == kAllDesktops || onDesktop == x.currentDesktop);
        windows.append(std::move(info));
    }
    // Every reply waited for above may have queued events.
    scheduleEventHandling();
    // A connection that broke during the reads yields missing replies, which were skipped as
    // closed windows; this keeps such a partial list from being returned.
    if (x.broken())
        throw WindowSystemError(QStringLiteral("The connection to the X server was lost"));
    return windows;
}

// Reads a fresh list and asks for the first window, front to back, whose owner equals the
// application in identifier, name and process id; true means the request was sent, not that the
// window manager honoured it.
QCoro::Task<bool> X11WindowSystem::activateApplication(WindowApplication application)
{
    QList<WindowInfo> listed;
    try {
        listed = readWindows();
    } catch (const WindowSystemError &) {
        co_return false;
    }
    for (const WindowInfo &window : std::as_const(listed)) {
        if (window.owner == application) {
            xcb_ewmh_request_change_active_window(&m_connection->ewmh, m_connection->screenNumber, window.id,
                                                  XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME, XCB_NONE);
            xcb_flush(m_connection->connection);
            co_return true;
        }
    }
    co_return false;
}

void X11WindowSystem::readPendingEvents()
{
    Connection &x = *m_connection;
    // Drains every queued event without blocking; only root property changes matter, the rest are
    // freed unread.
    while (xcb_generic_event_t *event = xcb_poll_for_event(x.connection)) {
        // The high bit of response_type marks an event sent by another client, so it is masked off
        // before comparing the type.
        if ((event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY) {
            const auto *change = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            if (change->window == x.root) {
                if (change->atom == x.ewmh._NET_ACTIVE_WINDOW)
                    m_activeWindowChanged = true;
                else if (change->atom == x.ewmh._NET_CLIENT_LIST_STACKING || change->atom == x.ewmh._NET_CURRENT_DESKTOP)
                    x.rootStateStale = true;
            }
        }
        std::free(event);
    }
    // Active-window changes are handled from the event loop, not inside the read that found them.
    if (m_activeWindowChanged)
        scheduleEventHandling();
}

// Replies read while waiting for an answer can bring events with them, which the socket will
// not announce again: they are handled from the event loop, never inside a read.
void X11WindowSystem::scheduleEventHandling()
{
    // Coalesces: one queued handleEvents serves every request made before it runs.
    if (m_eventHandlingScheduled)
        return;
    m_eventHandlingScheduled = true;
    QMetaObject::invokeMethod(this, &X11WindowSystem::handleEvents, Qt::QueuedConnection);
}

void X11WindowSystem::handleEvents()
{
    // Cleared first so reads done while handling can schedule another pass.
    m_eventHandlingScheduled = false;
    if (!isConnected()) {
        // A broken connection's socket can stay readable; disabling the notifier stops it waking
        // handleEvents again and again.
        if (m_connection && m_connection->notifier)
            m_connection->notifier->setEnabled(false);
        return;
    }
    readPendingEvents();
    if (m_activeWindowChanged) {
        m_activeWindowChanged = false;
        // Only this path announces; the call in the constructor does not.
        updateFrontmostApplication(true);
    }
}

std::optional<QString> X11WindowSystem::sessionNotice(bool connected, bool waylandSession)
{
    // A missing connection takes precedence over the Wayland notice.
    if (!connected)
        return QStringLiteral("⚠️ Meeting detection is off: no X11 display to read windows from (on Wayland, "
                              "start Verbalo with XWayland); meetings can still be started by hand");
    if (waylandSession)
        return QStringLiteral("⚠️ Wayland session: only meetings in applications running through XWayland "
                              "are detected; others can be started by hand");
    return std::nullopt;
}

// Reads the active window and its owner with blocking round trips, then updates m_frontmost and,
// when `announce` is set, emits applicationActivated.
void X11WindowSystem::updateFrontmostApplication(bool announce)
{
    Connection &x = *m_connection;
    bool failed = false;
    const PropertyReply active = takeProperty(x.connection, x.property(x.root, x.ewmh._NET_ACTIVE_WINDOW, 1), failed);
    // No active window, a missing property or a failed read of _NET_ACTIVE_WINDOW all give
    // XCB_NONE, which counts as no window below.
    const xcb_window_t window = cardinalOf(active).value_or(XCB_NONE);
    std::optional<WindowApplication> owner;
    if (window != XCB_NONE) {
        const OwnerRequests requests = x.requestOwner(window);
        const PropertyReply windowClass = takeProperty(x.connection, requests.windowClass, failed);
        const PropertyReply processId = takeProperty(x.connection, requests.processId, failed);
        // State is left as it was; a later active-window change sets the frontmost application.
        if (failed) {
            scheduleEventHandling();
            return; // gone already: the next change tells who is in front
        }
        owner = ownerOf(windowClass, processId);
    }
    scheduleEventHandling();
    // An owner without a process id never matches m_ownProcessId.
    if (!owner || owner->processId == m_ownProcessId) {
        // Verbalo's own window, or none (the window manager clears the active window for a moment
        // while the focus moves on, and while the desktop has it): the application the user came
        // from stays in front, and going back to it is an activation like any other.
        m_ownOrNoWindowActive = true;
        return;
    }
    // True when the previous active window was Verbalo's or none, and resets that state.
    const bool returning = std::exchange(m_ownOrNoWindowActive, false);
    // The same application is announced again only when coming back: in Chrome, then a Verbalo
    // window, then Chrome again emits a second activation; focus moving between two Chrome windows
    // emits nothing.
    if (owner == m_frontmost && !returning)
        return;
    m_frontmost = owner;
    if (announce && owner)
        Q_EMIT applicationActivated(*owner);
}

#include "moc_x11_window_system.cpp"
