/*
 * Lays out a danger-coloured panel: a symbol and title row, a wrapped description, and a red
 * button. Spinner and label sit inside the button through its own layout. A click is passed on
 * only as requested(). The card never disables itself: its owner calls setInProgress(true) while
 * the action runs and setInProgress(false) when it ends, which also restores the original button
 * text.
 */
#include "auth/destructive_card.h"

#include "ui/busy_indicator.h"
#include "ui/color.h"
#include "ui/focus_ring.h"
#include "ui/font.h"
#include "ui/styled_label.h"
#include "ui/symbol_label.h"
#include "ui/theme_binding.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

DestructiveCard::DestructiveCard(const QString &symbol, const QString &title, const QString &description,
                                 const QString &buttonText, QWidget *parent)
    : RoundedPanel(Color::secondaryBackground(), 16, parent)
    , m_buttonText(buttonText)
    , m_button(new QPushButton)
    , m_spinner(new BusyIndicator(14))
    , m_buttonLabel(new QLabel(buttonText))
{
    // Each card is named after its title, so several cards in one window can be told apart by
    // object name.
    setObjectName(title);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(new SymbolLabel(symbol, 18, Color::danger()));
    titleRow->addWidget((new StyledLabel(title, Font::subheading()))->color(Color::textPrimary()), 1);
    column->addLayout(titleRow);

    auto *descriptionLabel = (new StyledLabel(description, Font::bodySmall()))->color(Color::textSecondary())->wrapped();
    column->addWidget(descriptionLabel);

    m_button->setObjectName(QStringLiteral("destructiveButton"));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setMinimumHeight(28);
    ThemeBinding::bindStyleSheet(m_button,
                                 QStringLiteral("QPushButton { background: %1; border: none; border-radius: 6px; outline: none; }"
                                                "QPushButton:disabled { background: %2; }"),
                                 {Color::danger(), Color::danger().lighter(130)});
    // The button carries no text of its own. This layout puts the spinner and label on top of it,
    // with a stretch on each side to keep the pair centred.
    auto *buttonRow = new QHBoxLayout(m_button);
    buttonRow->setContentsMargins(8, 4, 8, 4);
    buttonRow->addStretch();
    m_spinner->setColor(DynamicColor::fixed(Qt::white));
    // The spinner stays hidden until setInProgress(true), so it takes no room beside the label.
    m_spinner->hide();
    buttonRow->addWidget(m_spinner);
    m_buttonLabel->setObjectName(QStringLiteral("buttonLabel"));
    // Plain text keeps the caller's button text from ever being read as rich-text markup.
    m_buttonLabel->setTextFormat(Qt::PlainText);
    m_buttonLabel->setStyleSheet(QStringLiteral("color: white; font-size: 13px; font-weight: 500;"));
    buttonRow->addWidget(m_buttonLabel);
    buttonRow->addStretch();
    FocusRing::attach(m_button, 6);
    connect(m_button, &QPushButton::clicked, this, &DestructiveCard::requested);
    column->addWidget(m_button);
}

void DestructiveCard::setInProgress(bool inProgress)
{
    m_spinner->setVisible(inProgress);
    // m_buttonText keeps the text given at construction, which is put back once the action ends.
    m_buttonLabel->setText(inProgress ? QStringLiteral("Deleting...") : m_buttonText);
    m_button->setEnabled(!inProgress);
}

#include "moc_destructive_card.cpp"
