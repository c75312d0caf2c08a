#pragma once

class QRegion;
class QWidget;

// Shapes the window on the X server to `visible` (window coordinates in device pixels), and its
// input to `input` (`visible` and what takes the pointer before it shows). Without a compositing
// manager the window is cut to `visible` (its bounding shape), so no pixel outside shows; with one
// the window keeps its full translucent surface. Clicks outside `input` fall through to the
// windows below. Does nothing away from an X server.
void applyPanelShape(QWidget &window, const QRegion &visible, const QRegion &input, bool composited);
