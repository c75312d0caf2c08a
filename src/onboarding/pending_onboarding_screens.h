#pragma once

class OnboardingState;
class QWidget;

// The onboarding screens that are still to come, each as a plain page with its title. The
// tutorial carries its way out, so the app stays usable meanwhile.
namespace PendingOnboardingScreens {

QWidget *workAccountCompanyCreation(QWidget *parent);
QWidget *demoSandboxCompanyCreation(QWidget *parent);
QWidget *tutorial(OnboardingState *onboardingState, QWidget *parent);

} // namespace PendingOnboardingScreens
