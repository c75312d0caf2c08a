#pragma once

#include "app/app_context.h"
#include "app/screen_switcher.h"
#include "auth/authentication_state.h"
#include "onboarding/onboarding_state.h"

// Chooses the onboarding screen: the sign-in screen or the registration start while signed
// out, the company creation of the current road while signed in without a company.
class OnboardingCoordinator : public ScreenSwitcher
{
    Q_OBJECT

public:
    enum class Screen { login, registerStart, none, workAccountCompanyCreation, demoSandboxCompanyCreation };

    explicit OnboardingCoordinator(const AppContext &context, QWidget *parent = nullptr);

    // The route table: anything but signed in counts as signed out (the sign-in screen once a
    // registration was completed here, else the registration start); signed in with a company
    // shows nothing; without one, the company creation of the current road.
    static Screen screenFor(AuthenticationState state, bool hasCompany, bool hasCompletedRegistration, bool hasSignInError,
                            OnboardingFlow flow);

    Screen shownScreen() const { return Screen(currentKind()); }

private:
    void refresh();

    AppContext m_context;
};
