#pragma once

#include "ui/device_pixels.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <optional>

class CompositorWatch;
class PanelStackKeeper;

// The process's one floating panel: a frameless, translucent window above every ordinary window
// (a focused full-screen one too), on every virtual desktop, left out of the taskbar, the pager
// and window cycling, and never given the keyboard
// focus (showing it or clicking it leaves the active window where it was). It shows one content
// at a time; showing another content replaces (and deletes) the one before. Made at the first
// show and kept for the life of the owner; hiding only orders it out and empties it.
//
// Mends:
// - Window managers stack a focused full-screen window above the windows they keep above the
//   others: the window is one no window manager manages, kept right above the managed ones by
//   PanelStackKeeper (a screen locker, other applications' menus and tooltips stay above it).
// - The window takes exactly the frames it is given: it never keeps the size limits of a content
//   shown before.
// - The screens change under it (RandR): when the one it is on goes or shrinks, the window moves
//   onto the nearest screen at once. When its screen's display scale changes (the desktop's DPI,
//   with Qt's scaling on), it stays where it shows, at its size at the new scale: Qt maps the
//   logical frame to the server's pixels anew only when it is given one, and it leaves the window
//   at the old scale's size. A window moved inside the screens for a change goes back where it
//   belongs at the next one (its place near a screen's edge, once a larger scale is gone).
// - Only what the content draws takes the screen and the pointer: the window's shape follows the
//   content's visible pixels, cut to them without a compositing manager (where every clear pixel
//   would show black) and for input only with one. Parts the content names take the pointer
//   beyond what it draws (PanelPointerArea): a menu still fading in, the answer panel's header.
//   The shape for a new size reaches the server before the new frame: a click on what shows in
//   the part that grew never falls through, however late the app runs again.
class OverlayPanel : public QObject
{
    Q_OBJECT

public:
    explicit OverlayPanel(QObject *parent = nullptr);
    ~OverlayPanel() override;

    // The panel's window; none before the first show.
    QWidget *window() const { return m_window.data(); }
    // What the panel shows; none when it is ordered out.
    QWidget *content() const { return m_content.data(); }

    // Puts `content` into the panel (taking it over) and brings the panel forward without
    // activating it. With a frame the panel takes that geometry; without one it keeps its own.
    void show(QWidget *content, std::optional<QRect> frame = std::nullopt);
    // Moves and sizes the panel (its content changed size, or the user drags it).
    void setFrame(const QRect &frame);
    // Shows the panel at `wanted` brought inside the screens there are now, and keeps `wanted` as
    // where it belongs: as the screens change it comes back there as far as they let it.
    void placeOnScreens(const QRect &wanted);
    // The frame the panel was last given (or made with); none before the first show.
    QRect frame() const { return m_frame; }
    // The size `content` takes: its size hint within its own limits (a fixed width holds even
    // when the hint is narrower).
    static QSize contentSize(QWidget &content);
    // The region of the window that shows something (its pixels at least half opaque), in the
    // window's device pixels, as the server counts them.
    QRegion visibleRegion() const;
    // The region of the window that takes the pointer: the visible one and what the content names
    // beyond it, in the window's device pixels.
    QRegion inputRegion() const;
    // Takes the panel off the screen and empties it; the window stays for the next show.
    void orderOut();

    // The place of a panel made without a frame: 204 by 72, 20 in from the right edge and 40
    // down from the top of the primary screen's available area.
    static QRect initialGeometry();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    // `content` leaves the panel (replaced or ordered out); sent before it is deleted.
    void contentRemoved(QWidget *content);

private:
    void createWindow();
    void removeContent();
    // Gives the window that frame, leaving where it belongs as it is.
    void applyFrame(const QRect &frame);
    void keepOnScreens();
    void scheduleShapeUpdate();
    void updateShape();
    // What the content says takes the pointer beyond its drawn pixels, in window device pixels.
    QRegion pointerAreaBeyondDrawing() const;

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_content;
    QRect m_frame;
    // The frame's corner, kept where it shows on the server through a new display scale.
    ScaledPoint m_origin;
    // Where the frame's corner belongs: the frame's own, or where it lay before the screens had
    // it brought inside them.
    ScaledPoint m_wantedOrigin;
    CompositorWatch *m_compositor = nullptr;
    PanelStackKeeper *m_stackKeeper = nullptr;
    bool m_shapeUpdateScheduled = false;
    QTimer m_repaintCheck;
    // The shapes last given to the window, and whether a compositor ran then.
    QRegion m_shape;
    QRegion m_inputShape;
    bool m_shapeComposited = false;
};
