/*
 * Styles a field with a font, a theme-bound style sheet and a placeholder colour. lineField makes
 * a QLineEdit and styles it through apply.
 */
#include "ui/text_field_style.h"

#include "ui/color.h"
#include "ui/theme_binding.h"

#include <QLineEdit>

namespace TextFieldStyle {

// type fills %1 and padding fills %2 before binding. That leaves %3 to %9 for the seven tokens in
// list order: fill, text, border, accent, and then half-opacity fill, text and border for the
// disabled state. %6 appears twice and gets the accent both times.
void apply(QWidget *field, const QString &type, int padding, const QFont &font, const DynamicColor &fill)
{
    field->setFont(font);
    // A style sheet's field takes no colours from its window's palette: its selection is given here.
    ThemeBinding::bindStyleSheet(
        field,
        QStringLiteral("%1 { background: %3; color: %4; border: 1px solid %5; border-radius: 8px; padding: %2px;"
                       " selection-background-color: %6; selection-color: #ffffff; }"
                       " %1:focus { border-color: %6; }"
                       " %1:disabled { background: %7; color: %8; border-color: %9; }")
            .arg(type)
            .arg(padding),
        {fill, Color::textPrimary(), Color::borderSecondary(), Color::accentPrimary(), fill.withOpacity(0.5),
         Color::textPrimary().withOpacity(0.5), Color::borderSecondary().withOpacity(0.5)});
    // Bound under its own palette name, so it follows scheme changes beside the style sheet
    // binding and does not replace it.
    ThemeBinding::bindPalette(field, QPalette::PlaceholderText, Color::textTertiary());
}

QLineEdit *lineField(const QString &placeholder, int padding, const QFont &font, const DynamicColor &fill)
{
    auto *field = new QLineEdit;
    field->setPlaceholderText(placeholder);
    apply(field, QStringLiteral("QLineEdit"), padding, font, fill);
    return field;
}

} // namespace TextFieldStyle
