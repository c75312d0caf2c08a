#pragma once

#include <QColor>
#include <QPushButton>

// Underlined text in one colour that acts as a button, with the pointing-hand pointer.
class LinkButton : public QPushButton
{
    Q_OBJECT

public:
    LinkButton(const QString &text, const QColor &color, int pixelSize, QWidget *parent = nullptr);
};
