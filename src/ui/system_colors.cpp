#include "ui/system_colors.h"

#include "ui/appearance.h"



namespace SystemColors {
namespace {
QColor pick(const char *light, const char *dark)
{
    return QColor(QString::fromLatin1(Appearance::shared()->isDark() ? dark : light));
}
} // namespace

QColor windowBackground() { return pick("#ECECEC", "#1E1E1E"); }
QColor primaryText() { return pick("#000000", "#FFFFFF"); }
QColor secondaryText() { return pick("#808080", "#9A9A9A"); }
QColor accent() { return pick("#007AFF", "#0A84FF"); }
QColor blue() { return pick("#007AFF", "#0A84FF"); }

} // namespace SystemColors
