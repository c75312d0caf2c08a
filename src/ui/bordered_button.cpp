/*
 * Styles the button with a bound style sheet whose placeholders %1 to %4 take, in order, the
 * elevated background, primary text, primary border and the pressed background. Native outlines
 * are switched off, and a focus ring with the border's 6-pixel radius marks focus instead.
 */
#include "ui/bordered_button.h"

#include "ui/color.h"
#include "ui/focus_ring.h"
#include "ui/theme_binding.h"

BorderedButton::BorderedButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    ThemeBinding::bindStyleSheet(this,
                                 QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 6px;"
                                                " padding: 4px 14px; font-size: 13px; outline: none; }"
                                                "QPushButton:pressed { background: %4; }"),
                                 {Color::elevatedBackground(), Color::textPrimary(), Color::borderPrimary(),
                                  Color::secondaryBackground()});
    FocusRing::attach(this, 6);
}

#include "moc_bordered_button.cpp"
