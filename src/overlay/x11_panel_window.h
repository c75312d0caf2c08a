#pragma once

#include <QRect>

#include <optional>

class QWidget;

// The overlay panel's window on the X server. Each does nothing (or reports nothing) when the
// application does not run on an X server. Frames are the server's, in device pixels
// (DevicePixels maps Qt's to them).

// Where the window really is, as the server has it (not as Qt last heard).
struct PanelWindowState
{
    QRect frame;            // on the root window
    bool viewable = false;  // on the screen: mapped, and so are its ancestors
    bool withdrawn = false; // not mapped, on the root and not taken on by a window manager
};
std::optional<PanelWindowState> panelWindowState(QWidget &window);

// Asks for `frame` on the server, whatever Qt believes the window's geometry already is.
void placePanelWindow(QWidget &window, const QRect &frame);
// Maps the window again at `frame`.
void mapPanelWindow(QWidget &window, const QRect &frame);
