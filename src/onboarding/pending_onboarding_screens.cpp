/*
 * Builds each pending screen as a PlaceholderPage with its title; only the tutorial adds a
 * control, a Skip button that marks the tutorial as completed in the onboarding state.
 */
#include "onboarding/pending_onboarding_screens.h"

#include "onboarding/onboarding_state.h"
#include "ui/placeholder_page.h"

#include <QPushButton>

namespace PendingOnboardingScreens {

QWidget *workAccountCompanyCreation(QWidget *parent)
{
    return new PlaceholderPage(QStringLiteral("Create Your Company"), parent);
}

QWidget *demoSandboxCompanyCreation(QWidget *parent)
{
    return new PlaceholderPage(QStringLiteral("Create Your Demo Workspace"), parent);
}

QWidget *tutorial(OnboardingState *onboardingState, QWidget *parent)
{
    auto *tutorialPage = new PlaceholderPage(QStringLiteral("Tutorial"), parent);
    tutorialPage->setAutoFillBackground(true);
    auto *skip = new QPushButton(QStringLiteral("Skip"));
    skip->setObjectName(QStringLiteral("skipTutorial"));
    // The state is the connection's context object, so the connection ends if the state is
    // destroyed before the button.
    QObject::connect(skip, &QPushButton::clicked, onboardingState, [onboardingState] { onboardingState->setHasCompletedTutorial(true); });
    tutorialPage->addWidget(skip);
    return tutorialPage;
}

} // namespace PendingOnboardingScreens
