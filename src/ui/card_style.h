#pragma once

#include "platform/appearance/color_scheme.h"
#include "ui/drop_shadow.h"

#include <QColor>
#include <QList>

class QPainter;

// The two card looks: a light edge along the rounded outline that fades from the top edge to
// the bottom, and one or two shadows under the card. Cards have 12-pixel rounded corners.
class CardStyle
{
public:
    static constexpr qreal kCornerRadius = 12;

    // Meeting rows and cards, the notes card.
    static const CardStyle &shadowMedium();
    // The account settings panel.
    static const CardStyle &shadowLarge();

    // The opacity of white at the top of the edge.
    qreal edgeOpacity(ColorScheme scheme) const;
    const QList<DropShadow> &shadows() const { return m_shadows; }
    // How far the shadows reach beyond the card on each side.
    QMarginsF reach() const;

    void paintShadows(QPainter &painter, const QRectF &card) const;
    void paintEdge(QPainter &painter, const QRectF &card, ColorScheme scheme) const;
    // The whole card: its shadows, the rounded fill and the edge.
    void paintCard(QPainter &painter, const QRectF &card, const QColor &fill, ColorScheme scheme) const;

private:
    CardStyle(qreal lightEdgeOpacity, qreal darkEdgeOpacity, QList<DropShadow> shadows);

    qreal m_lightEdgeOpacity;
    qreal m_darkEdgeOpacity;
    QList<DropShadow> m_shadows;
};
