/*
 * A frameless line edit whose colours are bound through ThemeBinding rather than set once. The
 * error flag only decides which colours go into the bound style sheet, and setHasError() rebinds
 * the whole sheet when it changes.
 */
#include "knowledge/modern_text_field.h"

#include "ui/color.h"
#include "ui/font.h"
#include "ui/theme_binding.h"

ModernTextField::ModernTextField(const QString &placeholder, QWidget *parent)
    : QLineEdit(parent)
{
    setPlaceholderText(placeholder);
    setFont(Font::system(13));
    setFrame(false);
    ThemeBinding::bindPalette(this, QPalette::PlaceholderText, Color::textTertiary());
    bindStyle();
}

void ModernTextField::setHasError(bool hasError)
{
    // Setting the same value again returns early, so the sheet is not rebound for nothing.
    if (m_hasError == hasError)
        return;
    m_hasError = hasError;
    bindStyle();
}

void ModernTextField::bindStyle()
{
    // %3 is the resting outline and %4 the focused one. With an error both use the danger colour,
    // so taking focus does not hide the error.
    ThemeBinding::bindStyleSheet(
        this,
        QStringLiteral("QLineEdit { background-color: %1; color: %2; border: 1px solid %3; border-radius: 6px;"
                       " padding: 8px 12px; selection-background-color: %5; selection-color: #ffffff; }"
                       " QLineEdit:focus { border-color: %4; }"),
        {Color::secondaryBackground(), Color::textPrimary(), m_hasError ? Color::danger() : Color::borderPrimary(),
         m_hasError ? Color::danger() : Color::accentPrimary(), Color::accentPrimary()});
}

#include "moc_modern_text_field.cpp"
