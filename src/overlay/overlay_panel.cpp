#include "overlay/overlay_panel.h"

#include "overlay/compositor_watch.h"
#include "overlay/overlay_placement.h"
#include "overlay/panel_pointer_area.h"
#include "overlay/panel_stack_keeper.h"
#include "overlay/screen_change_watch.h"
#include "overlay/x11_panel_shape.h"
#include "ui/device_pixels.h"

#include <QBackingStore>
#include <QBitmap>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLayout>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

namespace {
constexpr QSize kInitialSize{204, 72};
constexpr std::chrono::milliseconds kRepaintCheckDelay{250};
} // namespace

OverlayPanel::OverlayPanel(QObject *parent)
    : QObject(parent)
{
}

OverlayPanel::~OverlayPanel()
{
    delete m_window.data();
}

QRect OverlayPanel::initialGeometry()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    return QRect(QPoint(area.x() + area.width() - kInitialSize.width() - 20, area.y() + 40), kInitialSize);
}

QSize OverlayPanel::contentSize(QWidget &content)
{
    if (QLayout *layout = content.layout())
        layout->activate();
    QSize size = content.sizeHint()
                     .expandedTo(content.minimumSizeHint())
                     .expandedTo(content.minimumSize())
                     .boundedTo(content.maximumSize());
    if (content.hasHeightForWidth()) // wrapped text: as high as it needs at that width
        size.setHeight(qBound(content.minimumHeight(), content.heightForWidth(size.width()), content.maximumHeight()));
    return size;
}

void OverlayPanel::createWindow()
{
    // No window manager manages it: one stacks a focused full-screen window above any window it
    // keeps above the others, and may map a new window over it. Unmanaged, it shows on every
    // desktop, stays out of the taskbar, the pager and window cycling, and a click on it leaves
    // the focus with the window that had it; it keeps itself above the managed windows.
    auto *window =
        new QWidget(nullptr,
                    Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint
                        | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
    window->setObjectName(QStringLiteral("OverlayPanel"));
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setFocusPolicy(Qt::NoFocus);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The window takes the frames it is given, never the size limits of what it shows (which
    // would hold on into the next content's frame).
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    m_frame = initialGeometry();
    m_origin = ScaledPoint(m_frame.topLeft());
    m_wantedOrigin = m_origin;
    window->setGeometry(m_frame);
    window->installEventFilter(this);
    window->winId(); // the native window
    m_window = window;
    m_stackKeeper = new PanelStackKeeper(*window);
    m_compositor = new CompositorWatch(window);
    connect(new ScreenChangeWatch(window), &ScreenChangeWatch::changed, this, &OverlayPanel::keepOnScreens);
    m_repaintCheck.setSingleShot(true);
    m_repaintCheck.setInterval(kRepaintCheckDelay);
    connect(&m_repaintCheck, &QTimer::timeout, this, &OverlayPanel::updateShape);
    connect(m_compositor, &CompositorWatch::activeChanged, this, &OverlayPanel::scheduleShapeUpdate);
}

void OverlayPanel::show(QWidget *content, std::optional<QRect> frame)
{
    if (!m_window)
        createWindow();
    removeContent();
    m_content = content;
    m_window->layout()->addWidget(content);
    content->installEventFilter(this);
    if (frame)
        setFrame(*frame);
    if (m_window->isHidden())
        updateShape(); // before it maps: no frame of black
    m_window->show();
    m_stackKeeper->restack();
    scheduleShapeUpdate();
}

void OverlayPanel::setFrame(const QRect &frame)
{
    m_wantedOrigin = ScaledPoint(frame.topLeft());
    applyFrame(frame);
}

void OverlayPanel::placeOnScreens(const QRect &wanted)
{
    m_wantedOrigin = ScaledPoint(wanted.topLeft());
    applyFrame(OverlayPlacement::onScreens(wanted));
}

void OverlayPanel::applyFrame(const QRect &frame)
{
    if (!m_window)
        return;
    const bool rescaled = m_origin.isRescaled();
    const bool resized = frame.size() != m_frame.size() || rescaled;
    m_frame = frame;
    m_origin = ScaledPoint(frame.topLeft());
    // The server takes the shape for the new size before the new frame: it never has the window
    // at its new place cut to the old shape, where a click on what shows there (a double click's
    // second, on a menu that has just unfolded) would fall through to the window below.
    if (resized)
        updateShape();
    m_window->setGeometry(frame);
    // The widget skips a frame it has already, even where the native window has another (its
    // size at an old display scale): that one is mapped to the server's pixels anew.
    if (QWindow *native = m_window->windowHandle(); native && native->geometry() != frame)
        native->setGeometry(frame);
    // Drawn afresh at the new scale: a window that shrinks on the server is shown no new part, and
    // would go on showing the old scale's drawing, cut to its new size. Its drawing is made anew at
    // the scale's size too: Qt may leave it at the old scale's pixels (the first new DPI after
    // another screen became the primary one), which would cut what the window draws to them.
    if (rescaled) {
        if (QBackingStore *drawing = m_window->backingStore())
            drawing->resize(drawing->size());
        m_window->update();
    }
}

void OverlayPanel::keepOnScreens()
{
    // A screen went or shrank: what was shown on it comes onto the nearest screen there is. At a
    // new display scale it stays where it belongs, in the new scale's logical pixels, as far as
    // the screens let it.
    if (!m_window || !m_window->isVisible())
        return;
    const QRect kept = OverlayPlacement::onScreens(QRect(m_wantedOrigin.logical(), m_frame.size()));
    if (kept != m_frame || m_origin.isRescaled())
        applyFrame(kept);
}

void OverlayPanel::orderOut()
{
    if (!m_window)
        return;
    m_window->hide();
    removeContent();
}

void OverlayPanel::removeContent()
{
    QWidget *content = m_content.data();
    if (!content)
        return;
    m_content.clear();
    content->removeEventFilter(this);
    content->hide();
    Q_EMIT contentRemoved(content);
    content->setParent(nullptr);
    content->deleteLater();
}

bool OverlayPanel::eventFilter(QObject *watched, QEvent *event)
{
    // What shows changes with the window's size and the content's layout (a menu unfolds, an
    // answer arrives), and may with any repaint (a control's pressed look), looked at a little
    // later so that an animation does not render the window for every frame.
    if ((watched == m_window.data() && event->type() == QEvent::Resize)
        || (watched == m_content.data() && event->type() == QEvent::LayoutRequest))
        scheduleShapeUpdate();
    else if (watched == m_window.data() && event->type() == QEvent::UpdateRequest && !m_repaintCheck.isActive())
        m_repaintCheck.start();
    return QObject::eventFilter(watched, event);
}

void OverlayPanel::scheduleShapeUpdate()
{
    if (m_shapeUpdateScheduled)
        return;
    m_shapeUpdateScheduled = true;
    QTimer::singleShot(0, this, &OverlayPanel::updateShape);
}

void OverlayPanel::updateShape()
{
    m_shapeUpdateScheduled = false;
    if (!m_window || !m_content)
        return;
    // The content laid out at the frame the window has, or is about to take.
    m_window->layout()->setGeometry(QRect(QPoint(0, 0), m_frame.size()));
    const QRegion visible = visibleRegion();
    const QRegion input = visible + pointerAreaBeyondDrawing();
    const bool composited = m_compositor->isActive();
    if (visible == m_shape && input == m_inputShape && composited == m_shapeComposited)
        return;
    m_shape = visible;
    m_inputShape = input;
    m_shapeComposited = composited;
    applyPanelShape(*m_window, visible, input, composited);
}

QRegion OverlayPanel::pointerAreaBeyondDrawing() const
{
    const auto *area = dynamic_cast<const PanelPointerArea *>(m_content.data());
    if (!area)
        return {};
    const qreal ratio = DevicePixels::ratio(*m_window);
    const QPoint origin = m_content->mapTo(m_window.data(), QPoint(0, 0));
    QRegion region;
    for (const QRect &rect : area->pointerAreaBeyondDrawing())
        region += QRectF(QPointF(rect.topLeft() + origin) * ratio, QSizeF(rect.size()) * ratio).toAlignedRect();
    return region;
}

QRegion OverlayPanel::inputRegion() const
{
    return visibleRegion() + pointerAreaBeyondDrawing();
}

QRegion OverlayPanel::visibleRegion() const
{
    if (!m_window || !m_content)
        return {};
    // Drawn as the window's backing store draws it, at the screen's scale: the region is in the
    // device pixels the server shows. The window itself draws nothing; its content is drawn at
    // the panel's frame, which the window may be about to take.
    const qreal ratio = DevicePixels::ratio(*m_window);
    QImage image(DevicePixels::toDevice(m_frame.size(), ratio), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    m_content->render(&image, m_content->pos(), QRegion(), QWidget::DrawChildren);
    // Shadows and the clear rest stay out; the glass and the cards (at least half opaque) count.
    return QRegion(QBitmap::fromImage(image.createAlphaMask(Qt::ThresholdAlphaDither)));
}

#include "moc_overlay_panel.cpp"
