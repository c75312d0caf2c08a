#include "app/account_action_button.h"

#include "ui/color.h"
#include "ui/focus_ring.h"
#include "ui/theme_binding.h"

AccountActionButton::AccountActionButton(const QString &symbol, const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    setObjectName(text);
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ThemeBinding::bindIcon(this, symbol, 15, Color::textSecondary());
    ThemeBinding::bindStyleSheet(this,
                                 QStringLiteral("QPushButton { border: none; text-align: left; padding: 5px 16px; "
                                                "font-size: 13px; color: %1; outline: none; }"),
                                 {Color::textSecondary()});
    FocusRing::attach(this, 6);
}

#include "moc_account_action_button.cpp"
