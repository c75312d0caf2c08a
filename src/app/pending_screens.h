#pragma once

class OnboardingState;
class QWidget;

// The screens that are still to come, each as a plain page with its title; the tutorial carries
// its way out, so the app stays usable meanwhile.
namespace PendingScreens {

QWidget *workAccountCompanyCreation(QWidget *parent);
QWidget *demoSandboxCompanyCreation(QWidget *parent);
QWidget *tutorial(OnboardingState *onboardingState, QWidget *parent);

} // namespace PendingScreens
