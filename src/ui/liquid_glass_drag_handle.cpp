/*
 * Paints a 40-by-4 rounded bar in the glass foreground colour at 0.25 opacity, centred in a frame
 * that can be wider than the bar.
 */
#include "ui/liquid_glass_drag_handle.h"

#include "ui/appearance.h"
#include "ui/glass_material.h"

#include <QPainter>

namespace {

constexpr qreal kCornerRadius = 2;
constexpr qreal kOpacity = 0.25;

} // namespace

LiquidGlassDragHandle::LiquidGlassDragHandle(QWidget *parent)
    : QWidget(parent)
{
    // The height stays fixed at the bar's 4 pixels, while layouts may stretch the width.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize LiquidGlassDragHandle::sizeHint() const
{
    return kBarSize.toSize();
}

QRectF LiquidGlassDragHandle::barRect() const
{
    QRectF bar(QPointF(), kBarSize);
    // The bar stays 40 by 4 and only moves, so extra width or height becomes empty space around
    // it.
    bar.moveCenter(QRectF(rect()).center());
    return bar;
}

void LiquidGlassDragHandle::paintEvent(QPaintEvent *)
{
    QColor color = GlassMaterial::primary(Appearance::shared()->colorScheme());
    color.setAlphaF(float(kOpacity));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(barRect(), kCornerRadius, kCornerRadius);
}
