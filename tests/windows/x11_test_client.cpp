// x11_test_client: opens and changes top-level windows on $DISPLAY for the window tests, one
// command a line on standard input (fields separated by tabs), one answer a line on standard
// output ("ok" with any result, or "error" and the reason). Each command returns once the window
// manager shows its effect.
//
//   open NAME INSTANCE CLASS TITLE [PID]   a 400x300 window, dark grey (0x202124); WM_CLASS left out
//                                          when both are empty; _NET_WM_PID is PID, or this
//                                          process's  -> ok ID
//   locker NAME                             a window over the whole screen that no window manager
//                                          manages (override-redirect), as a screen locker shows,
//                                          plain 0x123456  -> ok ID
//   widget NAME                            a window over the right half of the screen that no window
//                                          manager manages, below every other window, as a desktop
//                                          widget shows, plain 0x3c7a2e  -> ok ID
//   ontop NAME                             a 64x64 input-only window at the screen's bottom-left
//                                          corner, shown over all others and then no longer
//                                          override-redirect, yet managed by none: a window where
//                                          a window manager may stack one of its own (xfwm4 one
//                                          that asks to be raised, above a screen locker)  -> ok ID
//   title NAME TITLE                        changes _NET_WM_NAME and WM_NAME
//   activate NAME                           asks the window manager to activate it
//   input NAME                              the user's input in it now, as a browser tells it: its
//                                           _NET_WM_USER_TIME is the server's time of this moment
//   minimize NAME                           asks the window manager to iconify it
//   fullscreen NAME                         asks the window manager to show it full screen
//   desktop NAME N                          moves it to virtual desktop N
//   close NAME                              destroys it; answered once the window manager has let
//                                           it go (its frame gone, out of the client list)
//   stacking ID...                          overwrites the root's _NET_CLIENT_LIST_STACKING
//   unlist                                  deletes the root's _NET_CLIENT_LIST_STACKING
//   quit                                    closes every window it shows, as close does, and ends
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What the windows show: a dark page, as many meetings are.
constexpr uint32_t kBackground = 0x202124;
// What a screen locker shows.
constexpr uint32_t kLockerBackground = 0x123456;
// What the desktop widget shows.
constexpr uint32_t kWidgetBackground = 0x3c7a2e;
// The side of the window "ontop" shows.
constexpr uint16_t kOnTopSize = 64;

xcb_connection_t *connection = nullptr;
xcb_ewmh_connection_t ewmh;
xcb_window_t root = 0;
std::map<std::string, xcb_window_t> windows;

std::vector<std::string> fields(const std::string &line)
{
    std::vector<std::string> parts;
    std::stringstream stream(line);
    std::string part;
    while (std::getline(stream, part, '\t'))
        parts.push_back(part);
    return parts;
}

void roundTrip()
{
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// How long a command waits for the window manager to show its effect.
constexpr auto kEffectWait = std::chrono::seconds(5);

// The next event the server sends, waited for until `deadline`; none when none came by then.
// Every change a command waits for comes with one: this client hears of the root's properties and
// of the windows mapped, unmapped and moved on it (the window managers' frames among them), and of
// its own windows' properties and changes.
xcb_generic_event_t *nextEvent(std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        if (xcb_generic_event_t *event = xcb_poll_for_event(connection))
            return event;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0 || xcb_connection_has_error(connection))
            return nullptr;
        pollfd readable{xcb_get_file_descriptor(connection), POLLIN, 0};
        poll(&readable, 1, int(left));
    }
}

// Waits for the window manager to show the effect: `condition` is looked at again after each
// event the server sends, up to kEffectWait.
bool waitFor(const std::function<bool()> &condition)
{
    const auto deadline = std::chrono::steady_clock::now() + kEffectWait;
    while (!condition()) {
        xcb_generic_event_t *event = nextEvent(deadline);
        if (!event)
            return false;
        free(event);
    }
    return true;
}

std::vector<uint32_t> cardinals(xcb_window_t window, xcb_atom_t atom)
{
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 8192), nullptr);
    std::vector<uint32_t> values;
    if (reply && reply->format == 32) {
        const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(reply));
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return values;
}

bool contains(const std::vector<uint32_t> &values, uint32_t value)
{
    for (uint32_t each : values) {
        if (each == value)
            return true;
    }
    return false;
}

bool viewable(xcb_window_t window)
{
    xcb_get_window_attributes_reply_t *reply =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
    const bool shown = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    free(reply);
    return shown;
}

// The window on the root that holds `window`: the frame a window manager put around it, or itself.
xcb_window_t topLevelOf(xcb_window_t window)
{
    for (;;) {
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
        const xcb_window_t parent = tree ? tree->parent : root;
        free(tree);
        if (parent == root || parent == XCB_NONE)
            return window;
        window = parent;
    }
}

bool exists(xcb_window_t window)
{
    xcb_generic_error_t *error = nullptr;
    xcb_get_window_attributes_reply_t *reply =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), &error);
    free(error);
    free(reply);
    return reply != nullptr;
}

// Destroys the windows and waits until the window manager has let go of each: its frame gone and
// the window out of the client list (which openbox updates last). The server hands a client that
// connects the window ids of one that left, so a window manager still busy with a closed window
// would act on the next client's window of the same id: move it where the closed one was, with
// its size, and stack it on top.
bool closeWindows(const std::vector<xcb_window_t> &closing)
{
    std::vector<xcb_window_t> holders;
    for (const xcb_window_t window : closing) {
        holders.push_back(topLevelOf(window));
        xcb_destroy_window(connection, window);
    }
    xcb_flush(connection);
    return waitFor([&closing, &holders] {
        const std::vector<uint32_t> listed = cardinals(root, ewmh._NET_CLIENT_LIST);
        for (size_t index = 0; index < closing.size(); ++index) {
            if (contains(listed, closing[index]) || exists(holders[index]))
                return false;
        }
        return true;
    });
}

void setTitle(xcb_window_t window, const std::string &title)
{
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, ewmh._NET_WM_NAME, ewmh.UTF8_STRING, 8, title.size(), title.data());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, title.size(), title.data());
}

void clientMessage(xcb_window_t window, xcb_atom_t type, std::initializer_list<uint32_t> data)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    int index = 0;
    for (uint32_t value : data)
        event.data.data32[index++] = value;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
}

xcb_atom_t atom(const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : XCB_NONE;
    free(reply);
    return value;
}

// Shows a window that no window manager manages (override-redirect) over all others, filled with
// `colour`, or one that shows nothing (input-only) without; 0 when it does not show.
xcb_window_t showUnmanaged(int16_t x, int16_t y, uint16_t width, uint16_t height, std::optional<uint32_t> colour)
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    if (colour) {
        const uint32_t values[] = {*colour, 1, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, x, y, width, height, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    } else {
        const uint32_t values[] = {1, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        xcb_create_window(connection, 0, window, root, x, y, width, height, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    }
    xcb_map_window(connection, window);
    xcb_flush(connection);
    return waitFor([window] { return viewable(window); }) ? window : 0;
}

std::string run(const std::vector<std::string> &command)
{
    const std::string &verb = command.at(0);
    if (verb == "stacking" || verb == "unlist") {
        std::vector<uint32_t> ids;
        for (size_t i = 1; i < command.size(); ++i)
            ids.push_back(uint32_t(std::stoul(command[i])));
        if (verb == "stacking")
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, ewmh._NET_CLIENT_LIST_STACKING, XCB_ATOM_WINDOW, 32,
                                ids.size(), ids.data());
        else
            xcb_delete_property(connection, root, ewmh._NET_CLIENT_LIST_STACKING);
        roundTrip();
        return "ok";
    }
    if (verb == "nofocus") {
        // What a window manager shows for a moment while the focus moves from one window to the next.
        const uint32_t none = XCB_NONE;
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, ewmh._NET_ACTIVE_WINDOW, XCB_ATOM_WINDOW, 32, 1, &none);
        roundTrip();
        return "ok";
    }
    const std::string &name = command.at(1);
    if (verb == "open") {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        const xcb_window_t window = xcb_generate_id(connection);
        const uint32_t values[] = {kBackground, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, 100, 100, 400, 300, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        const std::string &instance = command.at(2);
        const std::string &klass = command.at(3);
        if (!instance.empty() || !klass.empty()) {
            const std::string windowClass = instance + '\0' + klass + '\0';
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                                windowClass.size(), windowClass.data());
        }
        setTitle(window, command.at(4));
        const uint32_t pid = command.size() > 5 ? uint32_t(std::stoul(command[5])) : uint32_t(getpid());
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, ewmh._NET_WM_PID, XCB_ATOM_CARDINAL, 32, 1, &pid);
        xcb_map_window(connection, window);
        xcb_flush(connection);
        windows[name] = window;
        if (!waitFor([window] { return contains(cardinals(root, ewmh._NET_CLIENT_LIST), window) && viewable(window); }))
            return "error\tnot managed";
        return "ok\t" + std::to_string(window);
    }
    if (verb == "locker" || verb == "widget" || verb == "ontop") {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        const bool locker = verb == "locker";
        const bool widget = verb == "widget";
        const uint16_t width = locker ? screen->width_in_pixels
            : widget                  ? uint16_t(screen->width_in_pixels / 2)
                                      : kOnTopSize;
        const uint16_t height = locker || widget ? screen->height_in_pixels : kOnTopSize;
        const int16_t x = widget ? int16_t(screen->width_in_pixels - width) : 0;
        const std::optional<uint32_t> colour = locker ? std::optional(kLockerBackground)
            : widget                                  ? std::optional(kWidgetBackground)
                                                      : std::nullopt;
        const xcb_window_t window = showUnmanaged(x, int16_t(screen->height_in_pixels - height), width, height, colour);
        if (!window)
            return "error\tnot shown";
        windows[name] = window;
        if (widget) {
            // Below every other window, where it stays: no window manager restacks it.
            const uint32_t bottom = XCB_STACK_MODE_BELOW;
            xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_STACK_MODE, &bottom);
            roundTrip();
        } else if (!locker) {
            // Shown on top of all, it no longer bypasses the window managers, which leave a
            // window that shows nothing to itself.
            const uint32_t managed = 0;
            xcb_change_window_attributes(connection, window, XCB_CW_OVERRIDE_REDIRECT, &managed);
            roundTrip();
        }
        return "ok\t" + std::to_string(window);
    }
    const auto found = windows.find(name);
    if (found == windows.end())
        return "error\tno window " + name;
    const xcb_window_t window = found->second;
    if (verb == "title") {
        setTitle(window, command.at(2));
        roundTrip();
        return "ok";
    }
    if (verb == "activate") {
        xcb_ewmh_request_change_active_window(&ewmh, 0, window, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME, XCB_NONE);
        return waitFor([window] { return contains(cardinals(root, ewmh._NET_ACTIVE_WINDOW), window); }) ? "ok" : "error\tnot active";
    }
    if (verb == "input") {
        // The server tells its time with the change of a property.
        const xcb_atom_t stamp = atom("_X11_TEST_CLIENT_TIME");
        xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, stamp, XCB_ATOM_CARDINAL, 32, 0, nullptr);
        xcb_flush(connection);
        xcb_timestamp_t time = XCB_CURRENT_TIME;
        const auto deadline = std::chrono::steady_clock::now() + kEffectWait;
        while (time == XCB_CURRENT_TIME) {
            xcb_generic_event_t *event = nextEvent(deadline);
            if (!event)
                break;
            const auto *change = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && change->window == window && change->atom == stamp)
                time = change->time;
            free(event);
        }
        if (time == XCB_CURRENT_TIME)
            return "error	no time";
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, ewmh._NET_WM_USER_TIME, XCB_ATOM_CARDINAL, 32, 1,
                            &time);
        roundTrip();
        return "ok";
    }
    if (verb == "minimize") {
        clientMessage(window, atom("WM_CHANGE_STATE"), {3}); // IconicState
        return waitFor([window] { return !viewable(window); }) ? "ok" : "error\tnot minimised";
    }
    if (verb == "fullscreen") {
        const xcb_atom_t fullscreen = atom("_NET_WM_STATE_FULLSCREEN");
        clientMessage(window, ewmh._NET_WM_STATE, {1, fullscreen, 0, 1});
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        return waitFor([window, fullscreen, screen] {
                   xcb_get_geometry_reply_t *geometry =
                       xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
                   const bool covers = geometry && geometry->width == screen->width_in_pixels
                       && geometry->height == screen->height_in_pixels;
                   free(geometry);
                   return covers && contains(cardinals(window, ewmh._NET_WM_STATE), fullscreen);
               })
            ? "ok"
            : "error\tnot full screen";
    }
    if (verb == "desktop") {
        const uint32_t desktop = uint32_t(std::stoul(command.at(2)));
        clientMessage(window, ewmh._NET_WM_DESKTOP, {desktop, 2});
        return waitFor([window, desktop] { return contains(cardinals(window, ewmh._NET_WM_DESKTOP), desktop) && !viewable(window); })
            ? "ok"
            : "error\tnot moved";
    }
    if (verb == "close") {
        windows.erase(found);
        return closeWindows({window}) ? "ok" : "error\tstill listed";
    }
    return "error\tunknown command " + verb;
}

} // namespace

int main()
{
    int screenNumber = 0;
    connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection) || !xcb_ewmh_init_atoms_replies(&ewmh, xcb_ewmh_init_atoms(connection, &ewmh), nullptr)) {
        std::cout << "error\tno display" << std::endl;
        return 1;
    }
    root = ewmh.screens[screenNumber]->root;
    // What the commands wait for: the root's properties (the client lists, the active window) and
    // the windows mapped, unmapped and moved on it.
    const uint32_t rootEvents = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &rootEvents);
    roundTrip();
    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "quit") {
            std::vector<xcb_window_t> shown;
            for (const auto &[name, window] : windows)
                shown.push_back(window);
            std::cout << (closeWindows(shown) ? "ok" : "error\tstill listed") << std::endl;
            break;
        }
        const std::vector<std::string> command = fields(line);
        try {
            std::cout << (command.empty() ? std::string("error\tempty") : run(command)) << std::endl;
        } catch (const std::exception &error) {
            std::cout << "error\t" << error.what() << std::endl;
        }
    }
    xcb_ewmh_connection_wipe(&ewmh);
    xcb_disconnect(connection);
    return 0;
}
