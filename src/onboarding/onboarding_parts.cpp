/*
 * Builds the small widgets and layouts the onboarding screens share: choice cards, icon tiles,
 * labelled inputs, checklist rows, headings, quiet text buttons and error labels. Most functions
 * return a new widget or layout with no parent, and the caller's layout takes ownership when it
 * adds it. addAbortButton and addSignOutAbort instead add their button straight to the column they
 * are given. errorLabel and showError work as a pair: the label stays hidden until it is given a
 * non-empty text.
 */
#include "onboarding/onboarding_parts.h"

#include "auth/authentication_manager.h"
#include "core/tasks.h"
#include "onboarding/onboarding_view_model.h"
#include "ui/color.h"
#include "ui/focus_ring.h"
#include "ui/font.h"
#include "ui/styled_label.h"
#include "ui/surface.h"
#include "ui/symbol_label.h"
#include "ui/system_colors.h"
#include "ui/text_field_style.h"
#include "ui/theme_binding.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace OnboardingParts {

Surface *primaryChoiceCard()
{
    // The alpha of 26 out of 255 makes the shadow black at about 10 %.
    return (new Surface(Color::secondaryBackground(), 16))
        ->withOutline(Color::accentPrimary(), 2)
        ->withShadow(DropShadow(QColor(0, 0, 0, 26), 10, QPointF(0, 4)));
}

QWidget *iconTile(const QString &symbolName, int symbolSize, int tileSize, qreal radius, const DynamicColor &color)
{
    // The fill is the symbol's own colour at 0.1 opacity, so a blue symbol sits on a faint blue
    // square.
    auto *tile = new Surface(color.withOpacity(0.1), radius);
    tile->setFixedSize(tileSize, tileSize);
    auto *layout = new QVBoxLayout(tile);
    // With no margins and centre alignment, the symbol sits in the middle of the fixed tileSize
    // square whatever symbolSize is.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SymbolLabel(symbolName, symbolSize, color), 0, Qt::AlignCenter);
    return tile;
}

QWidget *labelledField(const QString &label, int labelPixelSize, QWidget *input)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget((new StyledLabel(label, labelPixelSize, QFont::Medium))->color(Color::textPrimary()));
    column->addWidget(input);
    return box;
}

QWidget *checklistItem(const QString &text)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(new SymbolLabel(QStringLiteral("checkmark"), 12, SystemColors::blue()), 0, Qt::AlignVCenter);
    // Stretch factor 1 gives the wrapped text all the width left after the check mark, so long
    // lines wrap instead of widening the row.
    layout->addWidget((new StyledLabel(text, 14, QFont::Normal))->color(Color::textPrimary())->wrapped(), 1,
                      Qt::AlignVCenter);
    return row;
}

namespace {
// Both company inputs are built here and differ only in object name, which tests use to find the
// field.
QLineEdit *namedField(const QString &objectName, const QString &placeholder, int padding, const DynamicColor &fill)
{
    QLineEdit *field = TextFieldStyle::lineField(placeholder, padding, Font::bodyMedium(), fill);
    field->setObjectName(objectName);
    return field;
}
} // namespace

QLineEdit *companyNameField(const QString &placeholder, int padding, const DynamicColor &fill)
{
    return namedField(QStringLiteral("companyName"), placeholder, padding, fill);
}

QLineEdit *companyWebsiteField(const QString &placeholder, int padding, const DynamicColor &fill)
{
    return namedField(QStringLiteral("companyWebsite"), placeholder, padding, fill);
}

// The layout has no parent, so the caller must nest it in a layout of its own, which then owns it.
QVBoxLayout *heading(const QString &title, const QString &subtitle)
{
    auto *heading = new QVBoxLayout;
    heading->addWidget((new StyledLabel(title, 32, QFont::Bold))->color(Color::textPrimary())->centred());
    heading->addWidget((new StyledLabel(subtitle, 18, QFont::Normal))->color(Color::textSecondary())->centred());
    return heading;
}

QPushButton *quietButton(const QString &text, const QString &objectName)
{
    auto *button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // The placeholders take the colours in order: %1 is the normal text colour and %2 is that
    // colour at half opacity for the disabled state.
    ThemeBinding::bindStyleSheet(
        button,
        QStringLiteral("QPushButton { border: none; padding: 5px 8px; font-size: 14px; font-weight: 500; color: %1;"
                       " outline: none; } QPushButton:disabled { color: %2; }"),
        {Color::textSecondary(), Color::textSecondary().withOpacity(0.5)});
    // The style sheet sets outline: none, so keyboard focus is shown only by this attached ring.
    FocusRing::attach(button, 4);
    return button;
}

QPushButton *addAbortButton(QBoxLayout *column)
{
    QPushButton *button = quietButton(QStringLiteral("Abort"), QStringLiteral("abortButton"));
    // The spacing goes in before the button, so it separates the button from what precedes it
    // instead of enlarging the button.
    column->addSpacing(16);
    column->addWidget(button, 0, Qt::AlignHCenter);
    return button;
}

void addSignOutAbort(QBoxLayout *column, OnboardingViewModel *viewModel, AuthenticationManager *authManager)
{
    // With the view model as the connection's context, the slot is dropped once the view model is
    // destroyed; authManager is captured as a raw pointer and must outlive the button.
    QObject::connect(addAbortButton(column), &QPushButton::clicked, viewModel, [viewModel, authManager] {
        viewModel->abandon();
        Tasks::launch(QStringLiteral("Sign-out"), authManager->signOut());
    });
}

QLabel *errorLabel(const QString &objectName)
{
    // The label starts empty and hidden; change it through showError so that its visibility keeps
    // following its text.
    auto *label = new StyledLabel(QString(), 14, QFont::Medium);
    label->color(Color::danger().withOpacity(0.9))->centred()->wrapped();
    label->setObjectName(objectName);
    label->hide();
    return label;
}

void showError(QLabel *label, const QString &text)
{
    label->setText(text);
    // An empty text both clears and hides the label, so showError(label, QString()) removes an
    // error that is showing.
    label->setVisible(!text.isEmpty());
}

} // namespace OnboardingParts
