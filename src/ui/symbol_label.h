#pragma once

#include "ui/dynamic_color.h"

#include <QLabel>

// A label showing one symbol at a pixel size in a colour token.
class SymbolLabel : public QLabel
{
    Q_OBJECT

public:
    SymbolLabel(const QString &symbolName, int pixelSize, const DynamicColor &color, QWidget *parent = nullptr);
};
