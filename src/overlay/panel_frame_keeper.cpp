#include "overlay/panel_frame_keeper.h"

#include "overlay/x11_panel_window.h"
#include "ui/device_pixels.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace {
constexpr std::chrono::milliseconds kPollInterval{50};
constexpr qint64 kSettledMs = 300;
// The window manager may take a while with a window shown or asked to move: it is asked again only
// after this long.
constexpr qint64 kPatienceMs = 250;
constexpr int kMaxCorrections = 6;
} // namespace

PanelFrameKeeper::PanelFrameKeeper(QWidget &window)
    : QObject(&window)
    , m_window(window)
{
    m_poll.setInterval(kPollInterval);
    connect(&m_poll, &QTimer::timeout, this, &PanelFrameKeeper::check);
    m_window.installEventFilter(this);
    if (QWindow *handle = m_window.windowHandle())
        handle->installEventFilter(this);
}

void PanelFrameKeeper::hold(const QRect &frame)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return; // the platform places the window itself
    // The server counts in device pixels: the frame is compared and asked for as it has it.
    const QRect onServer = DevicePixels::toDevice(frame);
    if (onServer != m_frame || !isHolding())
        m_corrections = 0;
    m_frame = onServer;
    m_settledFor.invalidate();
    m_sinceRequest.start();
    m_poll.start();
}

void PanelFrameKeeper::release()
{
    m_poll.stop();
}

bool PanelFrameKeeper::eventFilter(QObject *watched, QEvent *event)
{
    // What Qt hears of the window (a move, a new size, mapped or unmapped): look at once.
    const QEvent::Type type = event->type();
    if (isHolding()
        && ((watched == &m_window && (type == QEvent::Move || type == QEvent::Resize))
            || (watched == m_window.windowHandle() && type == QEvent::Expose)))
        QMetaObject::invokeMethod(this, &PanelFrameKeeper::check, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

void PanelFrameKeeper::check()
{
    if (!isHolding() || !m_window.isVisible())
        return;
    const std::optional<PanelWindowState> state = panelWindowState(m_window);
    if (!state)
        return;
    if (state->viewable && state->frame == m_frame) {
        if (!m_settledFor.isValid())
            m_settledFor.start();
        else if (m_settledFor.elapsed() >= kSettledMs)
            release();
        return;
    }
    m_settledFor.invalidate();
    if (m_corrections >= kMaxCorrections) {
        release();
        return;
    }
    // Placed elsewhere, or let go of; anything else is the window manager still taking it on.
    if (m_sinceRequest.elapsed() < kPatienceMs || (!state->viewable && !state->withdrawn))
        return;
    ++m_corrections;
    m_sinceRequest.start();
    if (state->viewable)
        placePanelWindow(m_window, m_frame);
    else
        mapPanelWindow(m_window, m_frame);
}

#include "moc_panel_frame_keeper.cpp"
