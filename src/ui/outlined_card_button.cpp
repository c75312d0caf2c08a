/*
 * Paints a rounded card behind a PlainButton's laid-out content, and gives it a focus ring with
 * the same corner radius as the card.
 */
#include "ui/outlined_card_button.h"

#include "ui/color.h"
#include "ui/focus_ring.h"
#include "ui/system_colors.h"

#include <QPainter>

namespace {
constexpr qreal kCornerRadius = 8;
} // namespace

OutlinedCardButton::OutlinedCardButton(QWidget *parent)
    : PlainButton(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    FocusRing::attach(this, kCornerRadius);
}

void OutlinedCardButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(SystemColors::gray().withOpacity(0.2).current(), 1));
    painter.setBrush(Color::cardBackground().current());
    // Insetting by half a pixel puts the 1-pixel outline on whole pixels, so it is drawn sharp and
    // is not clipped at the widget's edges.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
}

#include "moc_outlined_card_button.cpp"
