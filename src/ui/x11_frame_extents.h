#pragma once

#include <QMargins>

#include <optional>

class QWindow;

// The frame the window manager will draw around a top-level window that it has not yet taken
// on, asked of it before the window is first shown (_NET_REQUEST_FRAME_EXTENTS), so that the
// window's first size already leaves room for it.
namespace X11FrameExtents {

// The frame in device pixels: left, top, right, bottom. None when the app does not run on an X
// server, the window has no native window yet, the window manager does not answer such requests,
// or its answer does not come within a moment.
std::optional<QMargins> askBeforeShown(const QWindow &window);

} // namespace X11FrameExtents
