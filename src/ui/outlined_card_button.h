#pragma once

#include "ui/plain_button.h"

// A plain button drawn as a small card: the card background inside a faint gray outline with
// 8-point rounded corners. What it shows is laid out inside it.
class OutlinedCardButton : public PlainButton
{
    Q_OBJECT

public:
    explicit OutlinedCardButton(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
