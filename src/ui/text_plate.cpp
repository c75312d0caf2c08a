/*
 * Lays the content in a column with kPadding on every side. Behind it, paintEvent draws a rounded
 * rectangle without outline, filled with the dark glass at 92% opacity.
 */
#include "ui/text_plate.h"

#include "ui/glass_material.h"

#include <QPainter>
#include <QVBoxLayout>

TextPlate::TextPlate(QWidget *content, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->addWidget(content);
}

QColor TextPlate::fill()
{
    // The dark scheme's glass is used whatever the current scheme, so the plate looks the same in
    // light and dark.
    QColor glass = GlassMaterial::fill(ColorScheme::dark);
    glass.setAlphaF(0.92f);
    return glass;
}

void TextPlate::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill());
    painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
}

#include "moc_text_plate.cpp"
