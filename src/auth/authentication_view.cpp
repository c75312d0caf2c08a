#include "auth/authentication_view.h"

#include "app/screen_switcher.h"
#include "auth/authentication_manager.h"
#include "auth/authentication_ongoing_view.h"
#include "auth/loading_auth_state_view.h"
#include "onboarding/onboarding_coordinator.h"

#include <QVBoxLayout>

namespace {
constexpr int kFadeMilliseconds = 300;
}

AuthenticationView::AuthenticationView(const AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_switcher(new ScreenSwitcher(kFadeMilliseconds, this))
{
    setObjectName(QStringLiteral("AuthenticationView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_switcher);
    connect(context.authManager, &AuthenticationManager::authenticationStateChanged, this, &AuthenticationView::refresh);
    refresh();
}

void AuthenticationView::refresh()
{
    const AuthenticationState state = m_context.authManager->authenticationState();
    const AppContext &context = m_context;
    switch (state) {
    case AuthenticationState::checking:
        m_switcher->show(int(state), [&](QWidget *parent) { return new LoadingAuthStateView(context.authManager, parent); });
        return;
    case AuthenticationState::authenticating:
        m_switcher->show(int(state), [&](QWidget *parent) { return new AuthenticationOngoingView(context, parent); });
        return;
    case AuthenticationState::authenticated:
        m_switcher->show(int(state), [](QWidget *parent) { return new QWidget(parent); });
        return;
    case AuthenticationState::unauthenticated:
        m_switcher->show(int(state), [&](QWidget *parent) { return new OnboardingCoordinator(context, parent); });
        return;
    }
}
