#include "app/account_action_button.h"

#include "ui/color.h"
#include "ui/symbol_icon.h"

AccountActionButton::AccountActionButton(const QString &symbol, const QString &text, QWidget *parent)
    : QPushButton(SymbolIcon::icon(symbol, 15, Color::textSecondary().current()), text, parent)
{
    setObjectName(text);
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; padding: 4px 16px; font-size: 13px; color: %1; }")
                      .arg(Color::textSecondary().current().name()));
}

#include "moc_account_action_button.cpp"
