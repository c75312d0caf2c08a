#pragma once

#include "ui/dynamic_color.h"

#include <QFont>
#include <QWidget>

class StyledLabel;

// A symbol followed by a text, both in one colour, the symbol as tall as the font's pixel size.
class SymbolTextLabel : public QWidget
{
    Q_OBJECT

public:
    SymbolTextLabel(const QString &symbolName, const QString &text, const QFont &font, const DynamicColor &color,
                    int spacing = 4, QWidget *parent = nullptr);

    QString text() const;

private:
    StyledLabel *m_text;
};
