/*
 * Tracks whether an X selection, named by a prefix plus the screen number, has an owner. The
 * constructor interns the name and reads the owner once. If XFIXES is present, it asks the server
 * to report owner changes on the root window and installs a native event filter. The filter stores
 * the new state and emits ownedChanged only when it flips.
 */
#include "ui/x11_selection_watch.h"

#include "ui/x11_connection.h"

#include <xcb/xfixes.h>

#include <cstdlib>
#include <memory>

namespace {

// The screen that DISPLAY names, and its root window.
std::pair<int, xcb_window_t> defaultScreen(xcb_connection_t *connection)
{
    int screenNumber = 0;
    char *host = nullptr;
    int display = 0;
    // xcb_parse_display returns 0 on failure, and screen 0 is then used.
    if (xcb_parse_display(nullptr, &host, &display, &screenNumber) == 0)
        screenNumber = 0;
    std::free(host);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Walks the server's screens up to DISPLAY's number: ":0.1" on a server with two screens gives
    // the second screen's root.
    for (int index = 0; screens.rem > 0; ++index, xcb_screen_next(&screens)) {
        if (index == screenNumber)
            return {screenNumber, screens.data->root};
    }
    // A screen number beyond the server's screens falls back to the first screen.
    screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    return {0, screens.data->root};
}

} // namespace

X11SelectionWatch::X11SelectionWatch(const QByteArray &prefix, QObject *parent)
    : QObject(parent)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    const auto [screenNumber, root] = defaultScreen(connection);
    const QByteArray name = prefix + QByteArray::number(screenNumber);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()),
                              nullptr),
        &std::free);
    if (!atom)
        return;
    m_selection = atom->atom;
    // Read now so the state is right even without XFIXES, where no change is ever reported
    // afterwards.
    m_isOwned = readOwner();

    const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present)
        return;
    // XFIXES requires the version query before its other requests; the reply is only waited for,
    // then freed.
    std::free(xcb_xfixes_query_version_reply(connection, xcb_xfixes_query_version(connection, 5, 0), nullptr));
    // XFIXES event codes are offsets from the extension's first event code.
    m_selectionNotify = uint8_t(xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY);
    xcb_xfixes_select_selection_input(connection, root, m_selection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_flush(connection);
    qGuiApp->installNativeEventFilter(this);
}

X11SelectionWatch::~X11SelectionWatch()
{
    // A nonzero event code marks that the filter was installed.
    if (m_selectionNotify && qGuiApp)
        qGuiApp->removeNativeEventFilter(this);
}

bool X11SelectionWatch::readOwner() const
{
    xcb_connection_t *connection = x11Connection();
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, m_selection), nullptr),
        &std::free);
    return owner && owner->owner != XCB_NONE;
}

bool X11SelectionWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (!m_selectionNotify || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks an event that another client sent, so it is masked off before the code is
    // compared.
    if ((event->response_type & 0x7f) != m_selectionNotify)
        return false;
    const auto *notify = static_cast<const xcb_xfixes_selection_notify_event_t *>(message);
    if (notify->selection != m_selection)
        return false;
    const bool owned = notify->owner != XCB_NONE;
    // A new owner that replaces an old one leaves owned true and emits nothing.
    if (owned != m_isOwned) {
        m_isOwned = owned;
        Q_EMIT ownedChanged(owned);
    }
    return false; // Qt may follow the selection too
}

#include "moc_x11_selection_watch.cpp"
