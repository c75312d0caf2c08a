/*
 * Draws a blurred, accent-coloured disc at the card's top-right corner from a child widget that
 * covers the whole card. The constructor lays the widget over the card and watches the card's
 * events, so each card resize resizes and re-raises it. paintEvent works out the disc plus its
 * blur margin, skips repaints that miss that area, and draws the image from glowImage at low
 * opacity, clipped to the card's rounded rectangle. glowImage keeps that image and builds it again
 * only when it is null, or when the accent or pixel ratio has changed.
 */
#include "onboarding/corner_glow.h"

#include "ui/color.h"
#include "ui/drop_shadow.h"

#include <QEvent>
#include <QImage>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal kDiameter = 150;
constexpr qreal kShift = 50;
constexpr qreal kBlur = 20;
constexpr qreal kOpacity = 0.1;

} // namespace

CornerGlow::CornerGlow(QWidget *card, qreal cornerRadius)
    : QWidget(card)
    , m_cornerRadius(cornerRadius)
{
    setObjectName(QStringLiteral("cornerGlow"));
    // Clicks pass through to the card and its controls underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(card->rect());
    card->installEventFilter(this);
    // Raised above the card's other children so the glow is drawn over them.
    raise();
}

bool CornerGlow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        // Raised again because children added to the card after construction would otherwise lie
        // above it.
        raise();
    }
    // Events are only observed and never consumed, so the card still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void CornerGlow::paintEvent(QPaintEvent *event)
{
    // For a card 400 wide: x = 400 − 150 + 50 = 300 and y = −50, so the disc spans 300..450 by
    // −50..100 and only its lower-left part falls inside the card.
    const QRectF circle(width() - kDiameter + kShift, -kShift, kDiameter, kDiameter);
    const qreal reach = DropShadow(Qt::black, kBlur, {}).reach().left();
    // The area depends only on the constants (150 + 2·reach on each side), so glowImage's cache
    // does not need to compare sizes.
    const QRectF area = circle.adjusted(-reach, -reach, reach, reach);
    // It lies over the whole card: most of the card's repaints (a hover, a focus ring) are
    // elsewhere.
    if (!event->region().boundingRect().intersects(area.toAlignedRect()))
        return;
    const QImage &glow = glowImage(area.size(), devicePixelRatioF());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    painter.setClipPath(card);
    painter.setOpacity(kOpacity);
    painter.drawImage(area.topLeft(), glow);
}

const QImage &CornerGlow::glowImage(QSizeF size, qreal ratio)
{
    const QColor accent = Color::accentPrimary().current();
    if (!m_glow.isNull() && m_glowAccent == accent && m_glow.devicePixelRatio() == ratio)
        return m_glow;
    m_glowAccent = accent;
    // The blurred disc as a mask, then the gradient through it.
    const qreal reach = DropShadow(Qt::black, kBlur, {}).reach().left();
    const QRectF circle(reach, reach, kDiameter, kDiameter);
    // The image is in device pixels, so at ratio 2 it has twice the area's width and height.
    m_glow = QImage((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    m_glow.setDevicePixelRatio(ratio);
    m_glow.fill(Qt::transparent);
    QPainter painter(&m_glow);
    DropShadow(Qt::black, kBlur, {}).paint(painter, circle, kDiameter / 2);
    // SourceIn keeps the gradient only where the blurred disc left alpha, with that alpha, so
    // everything outside the disc stays transparent.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    QColor clear = accent;
    clear.setAlpha(0);
    QLinearGradient gradient(circle.topRight(), circle.bottomLeft());
    gradient.setColorAt(0, accent);
    gradient.setColorAt(1, clear);
    painter.fillRect(QRectF(QPointF(0, 0), size), gradient);
    return m_glow;
}
