/*
 * Applies X Shape extension regions to a Qt widget's native window. applyPanelShape first checks
 * for an X11 connection and the Shape extension. It then either clears or sets the bounding shape,
 * and sets the input shape through setShape, which turns a QRegion into xcb rectangles. The
 * requests are flushed at the end so they reach the server at once.
 */
#include "overlay/x11_panel_shape.h"

#include <QGuiApplication>
#include <QRegion>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <vector>

namespace {

// Replaces (SO_SET) the given shape kind with the region's rectangles; an empty region sends zero
// rectangles and so leaves an empty shape.
void setShape(xcb_connection_t *connection, xcb_window_t window, xcb_shape_kind_t kind, const QRegion &region)
{
    std::vector<xcb_rectangle_t> rectangles;
    rectangles.reserve(size_t(region.rectCount()));
    for (const QRect &rect : region)
        rectangles.push_back({int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()), uint16_t(rect.height())});
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED, window, 0, 0,
                         uint32_t(rectangles.size()), rectangles.data());
}

} // namespace

void applyPanelShape(QWidget &window, const QRegion &visible, const QRegion &input, bool composited)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *connection = x11->connection();
    const xcb_query_extension_reply_t *shape = xcb_get_extension_data(connection, &xcb_shape_id);
    if (!shape || !shape->present)
        return;
    const auto id = xcb_window_t(window.winId());
    if (composited) // no bounding shape: the whole window, its clear parts composed over the desktop
        xcb_shape_mask(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, id, 0, 0, XCB_NONE);
    else
        setShape(connection, id, XCB_SHAPE_SK_BOUNDING, visible);
    // The input shape is set in both modes, so clicks fall through wherever `input` does not
    // reach.
    setShape(connection, id, XCB_SHAPE_SK_INPUT, input);
    xcb_flush(connection);
}
