/*
 * Fills the widget's rectangle, rounded by the given radius on every corner, with the colour
 * token's current value, antialiased so the curves stay smooth.
 */
#include "ui/rounded_panel.h"

#include <QPainter>
#include <QPainterPath>

RoundedPanel::RoundedPanel(const DynamicColor &background, qreal radius, QWidget *parent)
    : QWidget(parent)
    , m_background(background)
    , m_radius(radius)
{
}

void RoundedPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.fillPath(shape, m_background.current());
}
