#pragma once

class QWidget;

// Asks the window manager to bring a top-level window forward and give it the focus as a request
// the user made just now: stamped with the X server's time of this moment, which the server tells
// through a property change on the window. A window manager that keeps windows from taking the
// focus (metacity) weighs that time against the user's last input in other windows; the time of
// the last event the app itself had, which Qt's own request carries, is older than a click in the
// browser that handed a sign-in back, and only marks the window "demands attention" there.
namespace X11Activation {

// False, and nothing asked, when the app does not run on an X server.
bool activate(QWidget &window);

} // namespace X11Activation
