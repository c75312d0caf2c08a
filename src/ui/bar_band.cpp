/*
 * Fills the whole rect with the secondary background, then a one-pixel gray line at 20% opacity
 * along the bottom row.
 */
#include "ui/bar_band.h"

#include "ui/color.h"
#include "ui/system_colors.h"

#include <QPainter>

BarBand::BarBand(QWidget *parent)
    : QWidget(parent)
{
}

void BarBand::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Color::secondaryBackground().current());
    painter.fillRect(QRect(0, height() - 1, width(), 1), SystemColors::gray().withOpacity(0.2).current());
}

#include "moc_bar_band.cpp"
