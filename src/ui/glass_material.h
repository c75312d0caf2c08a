#pragma once

#include "platform/appearance/color_scheme.h"

#include <QColor>
#include <QRectF>

class QPainter;

// The frosted-glass surface of the glass components. Windows here cannot blur what lies behind
// them, so the material is a translucent fill, light or dark with the scheme.
class GlassMaterial
{
public:
    static QColor fill(ColorScheme scheme);
    // The text and foreground colour drawn on glass.
    static QColor primary(ColorScheme scheme);

    static void paintFill(QPainter &painter, const QRectF &rect, qreal cornerRadius, ColorScheme scheme);
    // The light one-pixel border, stroked inside the shape.
    static void paintBorder(QPainter &painter, const QRectF &rect, qreal cornerRadius);
};
