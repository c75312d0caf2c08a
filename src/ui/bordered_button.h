#pragma once

#include <QPushButton>

// The desktop's plain bordered push button, drawn in the current colour scheme's tokens so its
// text stays readable in dark mode too.
class BorderedButton : public QPushButton
{
    Q_OBJECT

public:
    explicit BorderedButton(const QString &text, QWidget *parent = nullptr);
};
