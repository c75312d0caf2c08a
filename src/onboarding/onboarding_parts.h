#pragma once

#include "ui/dynamic_color.h"

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// Small pieces the onboarding screens share.
namespace OnboardingParts {

// A symbol centred on a rounded square tinted with its colour at 10 %.
QWidget *iconTile(const QString &symbolName, int symbolSize, int tileSize, qreal radius, const DynamicColor &color);

// The quiet "Abort" text button, 16 below what precedes it.
QPushButton *abortButton();

// An error text in red, centred and wrapped, hidden while empty; `objectName` names it for tests.
QLabel *errorLabel(const QString &objectName);
void showError(QLabel *label, const QString &text);

} // namespace OnboardingParts
