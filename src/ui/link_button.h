#pragma once

#include "ui/dynamic_color.h"

#include <QPushButton>

// Underlined text in one colour that acts as a button, with the pointing-hand pointer.
class LinkButton : public QPushButton
{
    Q_OBJECT

public:
    LinkButton(const QString &text, const DynamicColor &color, int pixelSize, QWidget *parent = nullptr);
};
