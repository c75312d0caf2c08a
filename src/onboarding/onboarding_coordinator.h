#pragma once

#include "auth/authentication_state.h"
#include "core/app_context.h"
#include "onboarding/onboarding_state.h"
#include "ui/screen_switcher.h"

#include <QPointer>
#include <QSize>

class NavigationStack;

// Chooses the onboarding screen: the sign-in screen or the registration start while signed
// out, the company creation of the current road while signed in without a company. It alone
// knows the signed-out screens, shown in one navigation whose root is the screen chosen: each
// one's link pushes the other onto it, and the registration start's "Continue to test mode" the
// test-mode sign-in, so a page pushed shows one "Back" row, which goes to the page before it.
class OnboardingCoordinator : public ScreenSwitcher
{
    Q_OBJECT

public:
    enum class Screen { login, registerStart, none, workAccountCompanyCreation, demoSandboxCompanyCreation };

    // One smallest window for every screen shown here (and the other signed-out screens), room for
    // the largest of them, so the window's minimum does not change from screen to screen and no
    // card is cut at the side: each scrolls down within it.
    static constexpr QSize kMinimumSize{800, 600};

    explicit OnboardingCoordinator(const AppContext &context, QWidget *parent = nullptr);

    // The route table: anything but signed in counts as signed out (the sign-in screen once a
    // registration was completed here, or while a stored sign-in that could not be checked waits
    // for "Try Again", else the registration start); signed in with a company shows nothing;
    // without one, the company creation of the current road.
    static Screen screenFor(AuthenticationState state, bool hasCompany, bool hasCompletedRegistration,
                            bool storedSignInKept, OnboardingFlow flow);

    Screen shownScreen() const { return Screen(currentKind()); }

private:
    void refresh();
    // The navigation of the signed-out screens, with the one chosen at its root.
    QWidget *signedOutNavigation(Screen root, QWidget *parent);
    // The two signed-out screens, each able to push the other onto the navigation.
    QWidget *loginView();
    QWidget *registerStartView();
    void pushTestModeSignIn();

    AppContext m_context;
    QPointer<NavigationStack> m_navigation;
};
