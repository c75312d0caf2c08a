#pragma once

#include "ui/dynamic_color.h"

#include <QWidget>

// A panel filled with one colour token and clipped to rounded corners.
class RoundedPanel : public QWidget
{
    Q_OBJECT

public:
    RoundedPanel(const DynamicColor &background, qreal radius, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DynamicColor m_background;
    qreal m_radius;
};
