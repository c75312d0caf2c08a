/*
 * Shows one screen for each authentication state. The state's integer value is the ScreenSwitcher
 * key, passed together with a factory that builds the screen; changes of screen fade over 300
 * milliseconds.
 */
#include "auth/authentication_view.h"

#include "auth/authentication_manager.h"
#include "auth/authentication_ongoing_view.h"
#include "auth/loading_auth_state_view.h"
#include "onboarding/onboarding_coordinator.h"
#include "ui/screen_room.h"


namespace {
constexpr int kFadeMilliseconds = 300;
}

AuthenticationView::AuthenticationView(const AppContext &context, QWidget *parent)
    : ScreenSwitcher(kFadeMilliseconds, parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("AuthenticationView"));
    ScreenRoom::keepMinimum(*this, OnboardingCoordinator::kMinimumSize);
    // Later state changes rebuild the screen through this connection. The call just below shows
    // the current state at once, since the connection only sees changes made after it.
    connect(context.authManager, &AuthenticationManager::authenticationStateChanged, this, &AuthenticationView::refresh);
    refresh();
}

void AuthenticationView::refresh()
{
    const AuthenticationState state = m_context.authManager->authenticationState();
    const AppContext &context = m_context;
    switch (state) {
    case AuthenticationState::checking:
        showScreen(int(state), [&](QWidget *parent) { return new LoadingAuthStateView(context.authManager, parent); });
        return;
    case AuthenticationState::authenticating:
        showScreen(int(state), [&](QWidget *parent) { return new AuthenticationOngoingView(context, parent); });
        return;
    case AuthenticationState::authenticated:
        // Once signed in this view has nothing to show, so an empty widget takes its place.
        showScreen(int(state), [](QWidget *parent) { return new QWidget(parent); });
        return;
    case AuthenticationState::unauthenticated:
        showScreen(int(state), [&](QWidget *parent) { return new OnboardingCoordinator(context, parent); });
        return;
    }
}

#include "moc_authentication_view.cpp"
