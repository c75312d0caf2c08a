#pragma once

class QRegion;
class QWidget;

// Shapes the window on the X server to `visible` (window coordinates in device pixels). Without a compositing
// manager the window is cut to it (its bounding shape), so no pixel outside shows; with one the
// window keeps its full translucent surface and only its input shape is cut, so clicks on the
// clear rest fall through to the windows below. Does nothing away from an X server.
void applyPanelShape(QWidget &window, const QRegion &visible, bool composited);
