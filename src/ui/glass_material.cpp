/*
 * Gives the translucent glass fill and the primary content colour for the light or dark scheme,
 * and paints a rounded fill or a one-pixel highlight border, each between save and restore so the
 * caller's painter state comes back unchanged.
 */
#include "ui/glass_material.h"

#include "ui/color.h"

#include <QPainter>

QColor GlassMaterial::fill(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? QColor(30, 30, 32, 214) : QColor(246, 246, 248, 209);
}

QColor GlassMaterial::primary(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? QColor(Qt::white) : QColor(Qt::black);
}

void GlassMaterial::paintFill(QPainter &painter, const QRectF &rect, qreal cornerRadius, ColorScheme scheme)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill(scheme));
    painter.drawRoundedRect(rect, cornerRadius, cornerRadius);
    painter.restore();
}

void GlassMaterial::paintBorder(QPainter &painter, const QRectF &rect, qreal cornerRadius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Color::glassHighlight(), 1));
    painter.setBrush(Qt::NoBrush);
    // Half a pixel in puts the 1-pixel pen exactly on pixels inside the rect; the radius shrinks
    // by the same half so the border follows the fill's curve.
    const qreal inset = 0.5;
    painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), cornerRadius - inset, cornerRadius - inset);
    painter.restore();
}
