/*
 * Builds the app's fonts from the platform's general system font at a given pixel size and weight.
 * rounded() puts Quicksand first in the family list, so Qt falls back to the system family
 * wherever Quicksand is missing.
 */
#include "ui/font.h"

#include <QFontDatabase>
#include <QStringList>

namespace Font {

QFont system(int pixelSize, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QFont rounded(int pixelSize, QFont::Weight weight)
{
    QFont font = system(pixelSize, weight);
    // family() is read before setFamilies replaces the list, so the system family stays as the
    // fallback.
    font.setFamilies(QStringList{QStringLiteral("Quicksand"), font.family()});
    return font;
}

// Each token function keeps a function-local static, so its font is built on the first call only
// and every later call returns a copy of it.
#define VERBALO_FONT_TOKEN(name, pixelSize, weight)                                                                    \
    QFont name()                                                                                                       \
    {                                                                                                                  \
        static const QFont token = system(pixelSize, weight);                                                          \
        return token;                                                                                                  \
    }

VERBALO_FONT_TOKEN(heading1, 32, QFont::Bold)
VERBALO_FONT_TOKEN(heading2, 24, QFont::Bold)
VERBALO_FONT_TOKEN(heading3, 20, QFont::DemiBold)
VERBALO_FONT_TOKEN(heading4, 18, QFont::DemiBold)
VERBALO_FONT_TOKEN(subheading, 16, QFont::DemiBold)
VERBALO_FONT_TOKEN(bodyLarge, 16, QFont::Normal)
VERBALO_FONT_TOKEN(bodyMedium, 14, QFont::Normal)
VERBALO_FONT_TOKEN(bodySmall, 12, QFont::Normal)
VERBALO_FONT_TOKEN(labelMedium, 14, QFont::Medium)
VERBALO_FONT_TOKEN(labelSmall, 12, QFont::Medium)
VERBALO_FONT_TOKEN(labelTiny, 10, QFont::Medium)
VERBALO_FONT_TOKEN(caption, 11, QFont::Normal)

#undef VERBALO_FONT_TOKEN

} // namespace Font
