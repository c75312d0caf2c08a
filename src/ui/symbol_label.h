#pragma once

#include <QLabel>

// A label showing one symbol at a pixel size and colour.
class SymbolLabel : public QLabel
{
    Q_OBJECT

public:
    SymbolLabel(const QString &symbolName, int pixelSize, const QColor &color, QWidget *parent = nullptr);
};
