#pragma once

#include <QAbstractButton>

// An on/off switch: a rounded track, in the accent colour while on, with a white knob at its
// trailing end while on and at its leading end while off. Clicking, Space or Enter flips it.
class ToggleSwitch : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr QSize kSize{38, 22};

    explicit ToggleSwitch(QWidget *parent = nullptr);

    QSize sizeHint() const override { return kSize; }

protected:
    void paintEvent(QPaintEvent *event) override;
};
