#pragma once

#include <QString>

class AppRouter;
class OnboardingState;
class QWidget;

// The screens that are still to come, each as a plain page with its title. Detail pages
// carry their back button and the tutorial its way out, so the app stays usable meanwhile.
namespace PendingScreens {

QWidget *meetingPrep(const QString &calendarEventId, AppRouter *router, QWidget *parent);
QWidget *demoSandboxCompanyCreation(QWidget *parent);
QWidget *tutorial(OnboardingState *onboardingState, QWidget *parent);

} // namespace PendingScreens
