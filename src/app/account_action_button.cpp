/*
 * Builds a flat row button for one account action. It uses the subheadline font, a 13-point symbol
 * and a borderless, left-aligned style, all in the secondary text colour. It also gets a focus
 * ring.
 */
#include "app/account_action_button.h"

#include "ui/color.h"
#include "ui/focus_ring.h"
#include "ui/system_text_style.h"
#include "ui/theme_binding.h"

AccountActionButton::AccountActionButton(const QString &symbol, const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    // The object name is the visible text, so two buttons with the same text get the same name.
    setObjectName(text);
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    // Expanding horizontally and fixed vertically lets the row span the sidebar's width at its
    // natural height.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Text and symbol in the subheadline style.
    setFont(SystemTextStyle::subheadline());
    ThemeBinding::bindIcon(this, symbol, 13, Color::textSecondary());
    ThemeBinding::bindStyleSheet(this,
                                 QStringLiteral("QPushButton { border: none; text-align: left; padding: 5px 16px; "
                                                "color: %1; outline: none; }"),
                                 {Color::textSecondary()});
    FocusRing::attach(this, 6);
}

#include "moc_account_action_button.cpp"
