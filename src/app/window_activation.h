#pragma once

class QWidget;

// Brings a top-level window to the front: restored when minimised, shown, raised and activated,
// on an X server as a request the user made at this moment (ui/x11_activation.h), so that it
// also comes forward over the window the user was in, the browser that handed back a sign-in.
void bringToFront(QWidget &window);
