#pragma once

#include "ui/dynamic_color.h"

#include <QLabel>

// A label showing one symbol at a pixel size in a colour token, turned about its centre by
// `rotation` degrees (an animatable property).
class SymbolLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(qreal rotation READ rotation WRITE setRotation)

public:
    SymbolLabel(const QString &symbolName, int pixelSize, const DynamicColor &color, QWidget *parent = nullptr);

    qreal rotation() const { return m_rotation; }
    void setRotation(qreal degrees);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_rotation = 0;
};
