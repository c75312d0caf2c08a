#pragma once

#include "ui/dynamic_color.h"

#include <QString>
#include <QWidget>

// A circle filled with a colour token with a symbol centred on it (an avatar, a status badge).
// Paints with the current scheme.
class SymbolBadge : public QWidget
{
    Q_OBJECT

public:
    struct Look
    {
        QString symbol;
        int symbolSize;
        DynamicColor symbolColor;
        DynamicColor fill;
        int diameter;
    };

    explicit SymbolBadge(Look look, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look m_look;
};
