#include "ui/styled_label.h"

StyledLabel::StyledLabel(const QString &text, int pixelSize, QFont::Weight weight, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    QFont labelFont = font();
    labelFont.setPixelSize(pixelSize);
    labelFont.setWeight(weight);
    setFont(labelFont);
}

StyledLabel &StyledLabel::color(const QColor &color)
{
    QPalette labelPalette = palette();
    labelPalette.setColor(QPalette::WindowText, color);
    setPalette(labelPalette);
    return *this;
}

StyledLabel &StyledLabel::centred()
{
    setAlignment(Qt::AlignHCenter);
    setWordWrap(true);
    return *this;
}
