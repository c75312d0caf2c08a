#include "ui/styled_label.h"

#include "ui/font.h"
#include "ui/theme_binding.h"

StyledLabel::StyledLabel(const QString &text, const QFont &font, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setFont(font);
}

StyledLabel::StyledLabel(const QString &text, int pixelSize, QFont::Weight weight, QWidget *parent)
    : StyledLabel(text, Font::system(pixelSize, weight), parent)
{
}

StyledLabel *StyledLabel::color(const DynamicColor &color)
{
    // Inside a button a label would draw in the button's text role, not in this colour.
    setForegroundRole(QPalette::WindowText);
    ThemeBinding::bindPalette(this, QPalette::WindowText, color);
    return this;
}

StyledLabel *StyledLabel::wrapped()
{
    setWordWrap(true);
    return this;
}

StyledLabel *StyledLabel::centred()
{
    setAlignment(Qt::AlignHCenter);
    return wrapped();
}
