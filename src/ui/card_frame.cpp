/*
 * Paints a card in the shared appearance's current scheme. Its contents margins are the style's
 * shadow reach, so the card fills the contents rect and the shadows fall in the margins.
 */
#include "ui/card_frame.h"

#include "ui/appearance.h"
#include "ui/card_style.h"
#include "ui/dynamic_color.h"

#include <QPainter>

#include <cmath>

CardFrame::CardFrame(const CardStyle &style, const DynamicColor &background, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_background(background)
{
    const QMarginsF reach = m_style.reach();
    // Rounded up, so a reach of 4.5 pixels gets 5 and the shadow is never cut at the widget's
    // edge.
    setContentsMargins(int(std::ceil(reach.left())), int(std::ceil(reach.top())), int(std::ceil(reach.right())),
                       int(std::ceil(reach.bottom())));
}

QRectF CardFrame::cardRect() const
{
    return QRectF(contentsRect());
}

void CardFrame::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = Appearance::shared()->colorScheme();
    const QRectF card = cardRect();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_style.paintCard(painter, card, m_background.resolve(scheme), scheme);
}
