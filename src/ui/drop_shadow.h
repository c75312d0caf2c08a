#pragma once

#include <QColor>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>

class QPainter;

// A soft shadow cast by a rounded rectangle: its colour (with opacity), blur radius and offset.
class DropShadow
{
public:
    DropShadow(QColor color, qreal radius, QPointF offset);

    const QColor &color() const { return m_color; }
    qreal radius() const { return m_radius; }
    const QPointF &offset() const { return m_offset; }

    // Paints the shadow of the rounded rectangle; the shape itself is left for the caller.
    void paint(QPainter &painter, const QRectF &shape, qreal cornerRadius) const;
    // How far the visible shadow reaches beyond the shape on each side.
    QMarginsF reach() const;

private:
    QColor m_color;
    qreal m_radius;
    QPointF m_offset;
};
