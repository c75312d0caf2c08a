/*
 * Each style is Font::system at a fixed size, regular except headline. weighted takes a font by
 * value and changes only its weight.
 */
#include "ui/text_style.h"

#include "ui/font.h"

namespace TextStyle {

QFont title3()
{
    return Font::system(17);
}

QFont headline()
{
    return Font::system(14, QFont::DemiBold);
}

QFont subheadline()
{
    return Font::system(12);
}

QFont callout()
{
    return Font::system(13);
}

QFont caption()
{
    return Font::system(11);
}

QFont caption2()
{
    return Font::system(10);
}

QFont weighted(QFont font, QFont::Weight weight)
{
    font.setWeight(weight);
    return font;
}

} // namespace TextStyle
