#pragma once

#include "ui/dynamic_color.h"

#include <QString>

class AuthenticationManager;
class OnboardingViewModel;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;
class Surface;

// Small pieces the onboarding screens share.
namespace OnboardingParts {

// A symbol centred on a rounded square tinted with its colour at 10 %.
QWidget *iconTile(const QString &symbolName, int symbolSize, int tileSize, qreal radius, const DynamicColor &color);

// The card of a screen's first choice: the secondary background rounded by 16, an accent outline 2
// wide, and a shadow of black at 0.1 (radius 10, 4 down).
Surface *primaryChoiceCard();

// A label over its input, 6 apart; the label medium-weight in the primary text colour.
QWidget *labelledField(const QString &label, int labelPixelSize, QWidget *input);

// One line of a feature list: a check mark in the system blue, then the text.
QWidget *checklistItem(const QString &text);

// The company name and website inputs of the company forms, named "companyName" and
// "companyWebsite" for tests.
QLineEdit *companyNameField(const QString &placeholder, int padding, const DynamicColor &fill);
QLineEdit *companyWebsiteField(const QString &placeholder, int padding, const DynamicColor &fill);

// A screen's centred heading: the title in 32 bold, the line under it in 18 in the secondary text colour.
QVBoxLayout *heading(const QString &title, const QString &subtitle);

// A text button without background in 14 medium, the secondary text colour (half of it while
// disabled), e.g. "Skip for now".
QPushButton *quietButton(const QString &text, const QString &objectName);
// The quiet "Abort" text button, added centred to `column` 16 below what precedes it (the space
// lies outside the button, so its click area and focus ring fit its text).
QPushButton *addAbortButton(QBoxLayout *column);
// The company creation screens' "Abort": the user signs out, and a creation still under way
// changes nothing when it ends.
void addSignOutAbort(QBoxLayout *column, OnboardingViewModel *viewModel, AuthenticationManager *authManager);

// An error text in red, centred and wrapped, hidden while empty; `objectName` names it for tests.
QLabel *errorLabel(const QString &objectName);
void showError(QLabel *label, const QString &text);

} // namespace OnboardingParts
