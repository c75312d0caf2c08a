#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QRect>
#include <QTimer>

class QWidget;

// Keeps a shown window at the frame the application gave it until the window manager has
// settled with it, judged by the window's real place on the X server, not by Qt's idea of it
// (which may already hold the frame while the window is elsewhere, or hold a place the window
// only passed through while it was taken on). Two faults it mends:
// - the window manager places the window elsewhere (a move reached it in the wrong order, or it
//   was still letting go of the window hidden a moment before): the frame is asked for again;
// - a window hidden and shown again before the window manager had finished with it is let go of
//   after the show (the map changed nothing, the window manager had it mapped still, and then
//   it carried out the hide), and stays off the screen while Qt counts it shown: it is mapped
//   again.
// It looks at every change Qt hears of and every 50 ms, until the window has stayed at its frame
// on the screen for 0.3 seconds; it asks at most six times per frame, each at least 0.25 seconds
// after the last request, so it never fights a window manager that insists (or a user moving the
// window with it). Does nothing away from an X server.
class PanelFrameKeeper : public QObject
{
    Q_OBJECT

public:
    explicit PanelFrameKeeper(QWidget &window);

    // The window is shown at `frame` (Qt's logical coordinates), or was moved there while shown.
    void hold(const QRect &frame);
    // The window is hidden: nothing to keep.
    void release();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isHolding() const { return m_poll.isActive(); }
    void check();

    QWidget &m_window;
    QRect m_frame; // in the server's device pixels
    QTimer m_poll;
    QElapsedTimer m_settledFor;   // running while the window is at its frame on the screen
    QElapsedTimer m_sinceRequest; // since the frame was last asked for (or the window mapped)
    int m_corrections = 0;
};
