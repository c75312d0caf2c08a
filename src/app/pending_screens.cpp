/*
 * Builds placeholder pages, each a PlaceholderPage titled for its screen. The tutorial page also
 * paints its own themed background and text, and its Skip button marks the tutorial completed.
 */
#include "app/pending_screens.h"

#include "app/placeholder_page.h"
#include "onboarding/onboarding_state.h"
#include "ui/bordered_button.h"
#include "ui/color.h"
#include "ui/theme_binding.h"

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
    // It covers the main layout: its own background and text colours, whatever it is shown in.
    tutorialPage->setAutoFillBackground(true);
    ThemeBinding::bindPalette(tutorialPage, QPalette::Window, Color::appBackground());
    ThemeBinding::bindPalette(tutorialPage, QPalette::WindowText, Color::textPrimary());
    auto *skip = new BorderedButton(QStringLiteral("Skip"));
    skip->setObjectName(QStringLiteral("skipTutorial"));
    // The onboarding state is the connection's context, so the slot runs only while that state
    // exists.
    QObject::connect(skip, &BorderedButton::clicked, onboardingState, [onboardingState] { onboardingState->setHasCompletedTutorial(true); });
    tutorialPage->addWidget(skip);
    return tutorialPage;
}

} // namespace PendingScreens
