/*
 * Defines two shared card styles, each holding edge opacities for light and dark schemes and a
 * list of drop shadows. paintCard draws the shadows first, then the rounded fill, then the edge,
 * so each layer lies over the one before. reach gives the room the shadows need around a card, for
 * frames to reserve.
 */
#include "ui/card_style.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPen>

namespace {

// Black at an alpha between 0 and 1: 0.2 gives a fifth of full opacity.
QColor black(qreal opacity)
{
    QColor color(Qt::black);
    color.setAlphaF(float(opacity));
    return color;
}

} // namespace

CardStyle::CardStyle(qreal lightEdgeOpacity, qreal darkEdgeOpacity, QList<DropShadow> shadows)
    : m_lightEdgeOpacity(lightEdgeOpacity)
    , m_darkEdgeOpacity(darkEdgeOpacity)
    , m_shadows(std::move(shadows))
{
}

const CardStyle &CardStyle::shadowMedium()
{
    // Function-local statics are built once on first use, so callers may keep the returned
    // references.
    static const CardStyle style(0.5, 0.15, {DropShadow(black(0.2), 2, QPointF(0, 2))});
    return style;
}

const CardStyle &CardStyle::shadowLarge()
{
    static const CardStyle style(0.6, 0.2,
                                 {DropShadow(black(0.25), 4, QPointF(0, 4)), DropShadow(black(0.15), 8, QPointF(0, 2))});
    return style;
}

qreal CardStyle::edgeOpacity(ColorScheme scheme) const
{
    return scheme == ColorScheme::dark ? m_darkEdgeOpacity : m_lightEdgeOpacity;
}

QMarginsF CardStyle::reach() const
{
    // Takes the largest reach on each side rather than the sum, since shadows overlap; with no
    // shadows every margin stays zero.
    QMarginsF reach;
    for (const DropShadow &shadow : m_shadows) {
        const QMarginsF one = shadow.reach();
        reach = QMarginsF(qMax(reach.left(), one.left()), qMax(reach.top(), one.top()),
                          qMax(reach.right(), one.right()), qMax(reach.bottom(), one.bottom()));
    }
    return reach;
}

void CardStyle::paintShadows(QPainter &painter, const QRectF &card) const
{
    for (const DropShadow &shadow : m_shadows)
        shadow.paint(painter, card, kCornerRadius);
}

void CardStyle::paintEdge(QPainter &painter, const QRectF &card, ColorScheme scheme) const
{
    QColor top(Qt::white);
    top.setAlphaF(float(edgeOpacity(scheme)));
    QColor bottom(Qt::white);
    // A fully transparent bottom makes the edge fade from the scheme's opacity at the top to
    // nothing at the bottom.
    bottom.setAlpha(0);
    QLinearGradient gradient(card.topLeft(), card.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    QPen pen(QBrush(gradient), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);

    // Saved and restored so the caller's pen, brush and hints are as they were after the edge.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(card, kCornerRadius, kCornerRadius);
    painter.restore();
}

void CardStyle::paintCard(QPainter &painter, const QRectF &card, const QColor &fill, ColorScheme scheme) const
{
    paintShadows(painter, card);
    // No pen, so the fill has no outline of its own; the edge is drawn separately on top.
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(card, kCornerRadius, kCornerRadius);
    paintEdge(painter, card, scheme);
}
