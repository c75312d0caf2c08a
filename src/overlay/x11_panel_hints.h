#pragma once

#include <QRect>

#include <optional>

class QWidget;

// The overlay panel's window on the X server. Each does nothing (or reports nothing) when the
// application does not run on an X server. Frames are the server's, in device pixels
// (DevicePixels maps Qt's to them).

// Marks a window as present on every virtual desktop, above the others and skipped by the
// taskbar and the pager (_NET_WM_DESKTOP 0xFFFFFFFF and the _NET_WM_STATE atoms): on a window not
// yet mapped by writing its properties, on a mapped one by asking the window manager (which owns
// them then).
void applyFloatingPanelHints(QWidget &window);

// Where the window really is, as the server has it (not as Qt last heard).
struct PanelWindowState
{
    QRect frame;            // on the root window
    bool viewable = false;  // on the screen: mapped, and so is the window manager's frame around it
    bool withdrawn = false; // not mapped and let go of by the window manager (or never taken on)
};
std::optional<PanelWindowState> panelWindowState(QWidget &window);

// Asks for `frame` on the server, whatever Qt believes the window's geometry already is.
void placePanelWindow(QWidget &window, const QRect &frame);
// Maps the window again at `frame`, with its hints, for the window manager to take on afresh.
void mapPanelWindow(QWidget &window, const QRect &frame);
