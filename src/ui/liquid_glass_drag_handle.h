#pragma once

#include <QWidget>

// A grab bar: a small rounded bar centred in its frame.
class LiquidGlassDragHandle : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSizeF kBarSize{40, 4};

    explicit LiquidGlassDragHandle(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QRectF barRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
