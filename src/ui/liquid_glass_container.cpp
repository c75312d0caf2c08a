/*
 * Paints a glass panel inside a translucent widget: a drop shadow, an optional shaded edge line,
 * the glass fill, a faint additive overlay and an optional border, all scaled about the glass
 * centre. The contents margins are recomputed from the shadow's reach whenever the shadow is
 * switched, so the glass, which is the contents rectangle, never has its shadow clipped. The
 * setters only store their value and repaint.
 */
#include "ui/liquid_glass_container.h"

#include "ui/appearance.h"
#include "ui/color.h"
#include "ui/drop_shadow.h"
#include "ui/glass_material.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr qreal kShadowRadius = 16;
// The shadow falls 6 pixels downward.
constexpr qreal kShadowOffset = 6;
constexpr qreal kShadowOpacity = 0.12;
constexpr qreal kOverlayOpacity = 0.02;

} // namespace

LiquidGlassContainer::LiquidGlassContainer(qreal cornerRadius, bool showBorder, bool showShadow, QWidget *parent)
    : QWidget(parent)
    , m_cornerRadius(cornerRadius)
    , m_showBorder(showBorder)
    , m_showShadow(showShadow)
{
    // Needed so the corners outside the rounded glass and the shadow area show what lies behind
    // the widget.
    setAttribute(Qt::WA_TranslucentBackground);
    updateMargins();
}

void LiquidGlassContainer::setCornerRadius(qreal cornerRadius)
{
    m_cornerRadius = cornerRadius;
    update();
}

void LiquidGlassContainer::setShowBorder(bool showBorder)
{
    m_showBorder = showBorder;
    update();
}

void LiquidGlassContainer::setShowShadow(bool showShadow)
{
    m_showShadow = showShadow;
    // Margins depend on whether the shadow shows, so they must follow before the repaint.
    updateMargins();
    update();
}

void LiquidGlassContainer::setScale(qreal scale)
{
    m_scale = scale;
    update();
}

QRectF LiquidGlassContainer::glassRect() const
{
    return QRectF(contentsRect());
}

DropShadow LiquidGlassContainer::shadow() const
{
    QColor color(Qt::black);
    // A hidden shadow keeps its geometry but has alpha 0.
    color.setAlphaF(m_showShadow ? float(kShadowOpacity) : 0.0f);
    return DropShadow(color, kShadowRadius, QPointF(0, kShadowOffset));
}

void LiquidGlassContainer::updateMargins()
{
    if (!m_showShadow) {
        setContentsMargins(0, 0, 0, 0);
        return;
    }
    const QMarginsF reach = shadow().reach();
    // Each side is rounded up, so a reach of 10.5 gives an 11-pixel margin and the whole shadow
    // fits.
    setContentsMargins(int(std::ceil(reach.left())), int(std::ceil(reach.top())), int(std::ceil(reach.right())),
                       int(std::ceil(reach.bottom())));
}

void LiquidGlassContainer::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = Appearance::shared()->colorScheme();
    const QRectF glass = glassRect();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(glass.center());
    painter.scale(m_scale, m_scale);
    painter.translate(-glass.center());

    shadow().paint(painter, glass, m_cornerRadius);
    if (m_showBorder) {
        painter.setPen(QPen(Color::glassEdgeShade(), 1));
        painter.setBrush(Qt::NoBrush);
        // This line is shifted half a pixel down and the fill is painted over it next, so only its
        // lower edge stays visible.
        painter.drawRoundedRect(glass.translated(0, 0.5), m_cornerRadius, m_cornerRadius);
    }

    GlassMaterial::paintFill(painter, glass, m_cornerRadius, scheme);

    QColor overlay = GlassMaterial::primary(scheme);
    overlay.setAlphaF(float(kOverlayOpacity));
    painter.save();
    // Plus mode adds the faint primary colour to what is already drawn, lightening the fill. save
    // and restore return the painter to normal composition for the border.
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    painter.setPen(Qt::NoPen);
    painter.setBrush(overlay);
    painter.drawRoundedRect(glass, m_cornerRadius, m_cornerRadius);
    painter.restore();

    if (m_showBorder)
        GlassMaterial::paintBorder(painter, glass, m_cornerRadius);
}

#include "moc_liquid_glass_container.cpp"
