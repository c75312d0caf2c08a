#pragma once

class QWidget;

// Marks a window, before it is first mapped, as present on every virtual desktop and skipped by
// the taskbar and the pager (_NET_WM_DESKTOP 0xFFFFFFFF and the sticky/skip _NET_WM_STATE
// atoms). Does nothing when the application does not run on an X server.
void applyFloatingPanelHints(QWidget &window);
