/*
 * Each style is the system font at a fixed size from Font::system. Most styles pass on the
 * caller's weight; headline is always demibold at 13.
 */
#include "ui/system_text_style.h"

#include "ui/font.h"

namespace SystemTextStyle {

QFont largeTitle(QFont::Weight weight)
{
    return Font::system(26, weight);
}

QFont title2(QFont::Weight weight)
{
    return Font::system(17, weight);
}

QFont headline()
{
    return Font::system(13, QFont::DemiBold);
}

QFont subheadline(QFont::Weight weight)
{
    return Font::system(11, weight);
}

QFont caption(QFont::Weight weight)
{
    return Font::system(10, weight);
}

} // namespace SystemTextStyle
