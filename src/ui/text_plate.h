#pragma once

#include <QWidget>

// A text (any widget) on a plate of dark glass, so that a coloured text stays readable on
// whatever lies behind it, a light gradient included. The plate hugs its content, `padding`
// around it, with rounded corners.
class TextPlate : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kPadding = 10;
    static constexpr qreal kCornerRadius = 10;

    explicit TextPlate(QWidget *content, QWidget *parent = nullptr);

    // The plate's fill: the dark glass, dense enough for a text of the system orange to stand
    // out at least 4.5:1 on a white window.
    static QColor fill();

protected:
    void paintEvent(QPaintEvent *event) override;
};
