/*
 * Paints a rounded shape in layers: shadows first, then the fill, then the card edge and the
 * outline on top. The shadow options reserve contents margins, so shapeRect, which is the widget
 * less those margins, leaves room for what is painted outside the shape. setFill can cross-fade
 * from the previous fill, with an animation running from 0 to 1 that drives the blend on each
 * frame.
 */
#include "ui/surface.h"

#include "ui/appearance.h"
#include "ui/card_style.h"
#include "ui/motion.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

Surface::Surface(const DynamicColor &fill, qreal radius, QWidget *parent)
    : QWidget(parent)
    , m_fill(fill)
    , m_radius(radius)
{
}

Surface *Surface::withOutline(const DynamicColor &color, qreal width)
{
    m_outline = color;
    m_outlineWidth = width;
    update();
    return this;
}

Surface *Surface::withCardStyle(const CardStyle &style)
{
    m_cardStyle = &style;
    leaveRoomFor(style.reach());
    return this;
}

Surface *Surface::withShadow(const DropShadow &shadow, ShadowRoom room)
{
    m_shadow = shadow;
    const QMarginsF reach = shadow.reach();
    // aboveAndBelow keeps only the vertical reach, so the shape spans the column's full width.
    leaveRoomFor(room == ShadowRoom::allSides ? reach : QMarginsF(0, reach.top(), 0, reach.bottom()));
    return this;
}

void Surface::leaveRoomFor(const QMarginsF &reach)
{
    // Margins must be whole pixels, so each is rounded up: a reach of 4.2 leaves 5, and the shadow
    // is never cut off.
    setContentsMargins(int(std::ceil(reach.left())), int(std::ceil(reach.top())), int(std::ceil(reach.right())),
                       int(std::ceil(reach.bottom())));
    update();
}

void Surface::setFill(const DynamicColor &fill, int milliseconds)
{
    // previous is the fill last set, so a change made during a fade starts its new fade from that
    // target colour rather than from the blended colour on screen.
    if (m_fillAnimation)
        m_fillAnimation->stop();
    const DynamicColor previous = m_fill;
    m_previousFill.reset();
    m_fill = fill;
    if (milliseconds > 0) {
        m_previousFill = previous;
        // The animation is made once and reused; its finished handler drops the previous fill, so
        // painting returns to the plain fill.
        if (!m_fillAnimation) {
            m_fillAnimation = new QVariantAnimation(this);
            m_fillAnimation->setStartValue(0.0);
            m_fillAnimation->setEndValue(1.0);
            m_fillAnimation->setEasingCurve(Motion::easeInOut());
            connect(m_fillAnimation, &QVariantAnimation::valueChanged, this, [this] { update(); });
            connect(m_fillAnimation, &QVariantAnimation::finished, this, [this] {
                m_previousFill.reset();
                update();
            });
        }
        m_fillAnimation->setDuration(milliseconds);
        m_fillAnimation->start();
    }
    update();
}

QRectF Surface::shapeRect() const
{
    // Without shadows the contents margins are ignored, so margins that a caller sets for the
    // children do not shrink the shape.
    if (!m_cardStyle && !m_shadow)
        return QRectF(rect());
    return QRectF(rect()).marginsRemoved(QMarginsF(contentsMargins()));
}

void Surface::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = Appearance::shared()->colorScheme();
    const QRectF shape = shapeRect();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_cardStyle)
        m_cardStyle->paintShadows(painter, shape);
    if (m_shadow)
        m_shadow->paint(painter, shape, m_radius);

    QColor fill = m_fill.resolve(scheme);
    // Both colours are resolved in the current scheme on every frame, so a change of scheme during
    // a fade blends the new scheme's colours.
    if (m_previousFill && m_fillAnimation)
        fill = Motion::blend(m_previousFill->resolve(scheme), fill, m_fillAnimation->currentValue().toReal());
    QPainterPath path;
    path.addRoundedRect(shape, m_radius, m_radius);
    painter.fillPath(path, fill);

    if (m_cardStyle)
        m_cardStyle->paintEdge(painter, shape, scheme);
    if (m_outline) {
        // The pen is centred on the path, so insetting by half the width keeps the whole stroke
        // inside the shape: a 2-pixel outline at radius 16 is drawn 1 pixel in, at radius 15.
        const qreal inset = m_outlineWidth / 2;
        painter.setPen(QPen(m_outline->resolve(scheme), m_outlineWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(shape.adjusted(inset, inset, -inset, -inset), m_radius - inset, m_radius - inset);
    }
}

#include "moc_surface.cpp"
