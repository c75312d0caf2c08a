/*
 * Builds a card 480 wide with a large shadow, holding a heading, a sentence saying the set-up is
 * not available yet, and one button that emits dismissRequested. The kind chooses the object name,
 * the sentence and the button's title.
 */
#include "onboarding/pending_account_setup_sheet.h"

#include "ui/bordered_button.h"
#include "ui/card_style.h"
#include "ui/color.h"
#include "ui/font.h"
#include "ui/styled_label.h"
#include "ui/surface.h"

#include <QVBoxLayout>

PendingAccountSetupSheet::PendingAccountSetupSheet(Kind kind, QWidget *parent)
    : QWidget(parent)
{
    const bool work = kind == Kind::workAccount;
    setObjectName(work ? QStringLiteral("WorkAccountSetupView") : QStringLiteral("PersonalAccountSetupView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The outer layout has no margins, so the panel's own 32-point padding is the only space
    // around the text.
    auto *panel = (new Surface(Color::appBackground(), 16))->withCardStyle(CardStyle::shadowLarge());
    panel->setFixedWidth(480);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(16);
    column->addWidget((new StyledLabel(QStringLiteral("Set up your company's workspace"), Font::heading2()))
                          ->color(Color::textPrimary())
                          ->wrapped());
    column->addWidget((new StyledLabel(work ? QStringLiteral("Connecting your work account is not available in this version yet.")
                                            : QStringLiteral("Setting up a workspace for a personal address is not available in this version yet."),
                                       Font::bodyMedium()))
                          ->color(Color::textSecondary())
                          ->wrapped());
    // The work kind offers "Close" and the personal kind "Skip for now"; both only emit
    // dismissRequested and leave the closing to whoever listens.
    auto *close = new BorderedButton(work ? QStringLiteral("Close") : QStringLiteral("Skip for now"));
    close->setObjectName(QStringLiteral("close"));
    connect(close, &QPushButton::clicked, this, &PendingAccountSetupSheet::dismissRequested);
    column->addWidget(close, 0, Qt::AlignRight);
    layout->addWidget(panel);
}

#include "moc_pending_account_setup_sheet.cpp"
