#include "ui/bordered_button.h"

#include "ui/color.h"

BorderedButton::BorderedButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    const auto hex = [](const QColor &color) { return color.name(QColor::HexArgb); };
    setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 6px;"
                                 " padding: 4px 14px; font-size: 13px; }"
                                 "QPushButton:pressed { background: %4; }")
                      .arg(hex(Color::elevatedBackground().current()), hex(Color::textPrimary().current()),
                           hex(Color::borderPrimary().current()), hex(Color::secondaryBackground().current())));
}

#include "moc_bordered_button.cpp"
