#include "app/pending_screens.h"

#include "app/placeholder_page.h"
#include "onboarding/onboarding_state.h"
#include "ui/bordered_button.h"

namespace PendingScreens {
namespace {

QWidget *page(const QString &title, QWidget *parent)
{
    return new PlaceholderPage(title, parent);
}

} // namespace

QWidget *workAccountCompanyCreation(QWidget *parent)
{
    return page(QStringLiteral("Create Your Company"), parent);
}

QWidget *demoSandboxCompanyCreation(QWidget *parent)
{
    return page(QStringLiteral("Create Your Demo Workspace"), parent);
}

QWidget *tutorial(OnboardingState *onboardingState, QWidget *parent)
{
    auto *tutorialPage = new PlaceholderPage(QStringLiteral("Tutorial"), parent);
    tutorialPage->setAutoFillBackground(true);
    auto *skip = new BorderedButton(QStringLiteral("Skip"));
    skip->setObjectName(QStringLiteral("skipTutorial"));
    QObject::connect(skip, &BorderedButton::clicked, onboardingState, [onboardingState] { onboardingState->setHasCompletedTutorial(true); });
    tutorialPage->addWidget(skip);
    return tutorialPage;
}

} // namespace PendingScreens
