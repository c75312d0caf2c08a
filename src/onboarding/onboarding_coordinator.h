#pragma once

#include "core/app_context.h"

#include "ui/screen_switcher.h"

// Chooses the onboarding screen: the sign-in screen or the registration start while signed
// out, the company creation of the current road while signed in without a company.
class OnboardingCoordinator : public ScreenSwitcher
{
    Q_OBJECT

public:
    explicit OnboardingCoordinator(const AppContext &context, QWidget *parent = nullptr);

private:
    enum class Screen { login, registerStart, none, workAccountCompanyCreation, demoSandboxCompanyCreation };

    Screen chosenScreen() const;
    void refresh();

    AppContext m_context;
};
