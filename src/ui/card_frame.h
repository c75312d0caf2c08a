#pragma once

#include "ui/dynamic_color.h"

#include <QWidget>

class CardStyle;

// A card: a rounded panel in a background colour, with the edge and shadows of a card style.
// Its contents margins leave room for the shadows, so the card itself is rect() minus those.
class CardFrame : public QWidget
{
    Q_OBJECT

public:
    CardFrame(const CardStyle &style, const DynamicColor &background, QWidget *parent = nullptr);

    QRectF cardRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const CardStyle &m_style;
    DynamicColor m_background;
};
