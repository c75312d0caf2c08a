#pragma once

#include "ui/dynamic_color.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

// Small pieces the onboarding screens share.
namespace OnboardingParts {

// A symbol centred on a rounded square tinted with its colour at 10 %.
QWidget *iconTile(const QString &symbolName, int symbolSize, int tileSize, qreal radius, const DynamicColor &color);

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

// The quiet "Abort" text button, 16 below what precedes it.
QPushButton *abortButton();

// An error text in red, centred and wrapped, hidden while empty; `objectName` names it for tests.
QLabel *errorLabel(const QString &objectName);
void showError(QLabel *label, const QString &text);

} // namespace OnboardingParts
