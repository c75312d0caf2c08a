#pragma once

class QWidget;

// Marks a window as present on every virtual desktop, above the others and skipped by the
// taskbar and the pager (_NET_WM_DESKTOP 0xFFFFFFFF and the _NET_WM_STATE atoms): on a window not
// yet mapped by writing its properties, on a mapped one by asking the window manager (which owns
// them then). Does nothing when the application does not run on an X server.
void applyFloatingPanelHints(QWidget &window);

