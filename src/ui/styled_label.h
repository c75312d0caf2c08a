#pragma once

#include "ui/dynamic_color.h"

#include <QFont>
#include <QLabel>

// A plain-text label in the given font and colour; text from the backend or the user is never
// read as markup.
class StyledLabel : public QLabel
{
    Q_OBJECT

public:
    StyledLabel(const QString &text, const QFont &font, QWidget *parent = nullptr);
    // The system font at a pixel size and weight.
    StyledLabel(const QString &text, int pixelSize, QFont::Weight weight, QWidget *parent = nullptr);

    // The text colour, following the colour scheme.
    StyledLabel *color(const DynamicColor &color);
    // Breaks long text over several lines.
    StyledLabel *wrapped();
    // Centred and wrapped.
    StyledLabel *centred();
};
