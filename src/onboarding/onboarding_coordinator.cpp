/*
 * Keeps one onboarding screen on show, chosen from the sign-in state, the current company, the
 * registration flag, a stored sign-in error and the current flow. Every change signal of those
 * inputs calls refresh, which gets the screen from screenFor and passes showScreen a factory for
 * it. The signed-out screens live in a NavigationStack, and their links push further pages through
 * m_navigation. The company creation views are built directly.
 */
#include "onboarding/onboarding_coordinator.h"

#include "auth/authentication_manager.h"
#include "auth/login_view.h"
#include "core/app_state.h"
#include "onboarding/demo_sandbox_company_creation_view.h"
#include "onboarding/demo_sandbox_login_view.h"
#include "onboarding/onboarding_state.h"
#include "onboarding/register_start_view.h"
#include "onboarding/work_account_company_creation_view.h"
#include "ui/navigation_stack.h"
#include "ui/screen_room.h"

OnboardingCoordinator::OnboardingCoordinator(const AppContext &context, QWidget *parent)
    : ScreenSwitcher(0, parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("OnboardingCoordinator"));
    ScreenRoom::keepMinimum(*this, kMinimumSize);
    // Both the state and the last error feed screenFor, so a change to either one must refresh.
    connect(context.authManager, &AuthenticationManager::authenticationStateChanged, this, &OnboardingCoordinator::refresh);
    connect(context.authManager, &AuthenticationManager::lastErrorChanged, this, &OnboardingCoordinator::refresh);
    connect(context.appState, &AppState::currentCompanyChanged, this, &OnboardingCoordinator::refresh);
    connect(context.onboardingState, &OnboardingState::hasCompletedRegistrationChanged, this, &OnboardingCoordinator::refresh);
    connect(context.onboardingState, &OnboardingState::currentFlowChanged, this, &OnboardingCoordinator::refresh);
    // Told on the sign-in screen, where the next sign-in starts.
    connect(context.onboardingState, &OnboardingState::companyCreatedAfterLeaving, this, [this](const QString &name) {
        // The message is set only while signed out, where the sign-in screen can show it; in any
        // other state it is dropped.
        if (m_context.authManager->authenticationState() == AuthenticationState::unauthenticated)
            m_context.authManager->setLastError(AuthenticationError::companyCreatedAfterAbort(name));
    });
    // The first screen is chosen now, before any signal has fired.
    refresh();
}

OnboardingCoordinator::Screen OnboardingCoordinator::screenFor(AuthenticationState state, bool hasCompany,
                                                               bool hasCompletedRegistration, bool storedSignInKept,
                                                               OnboardingFlow flow)
{
    // A sign-in that went wrong leaves someone new on the registration start, which tells why; a
    // stored sign-in that could not be checked leads to the sign-in screen, whose "Try Again"
    // checks it again.
    if (state != AuthenticationState::authenticated)
        return hasCompletedRegistration || storedSignInKept ? Screen::login : Screen::registerStart;
    if (hasCompany)
        return Screen::none;
    // Any flow other than workAccount leads to demo-sandbox company creation.
    return flow == OnboardingFlow::workAccount ? Screen::workAccountCompanyCreation : Screen::demoSandboxCompanyCreation;
}

void OnboardingCoordinator::refresh()
{
    // Kept as a reference to the manager's value and read at once, before anything can change it.
    const std::optional<AuthenticationError> &error = m_context.authManager->lastError();
    const Screen screen =
        screenFor(m_context.authManager->authenticationState(), m_context.appState->currentCompany().has_value(),
                  m_context.onboardingState->hasCompletedRegistration(), error && error->keepsStoredSignIn(),
                  m_context.onboardingState->currentFlow());
    const AppContext &context = m_context;
    showScreen(int(screen), [&](QWidget *parent) -> QWidget * {
        switch (screen) {
        case Screen::login:
        case Screen::registerStart:
            return signedOutNavigation(screen, parent);
        // Signed in with a company: this falls through to the empty placeholder below.
        case Screen::none:
            break;
        case Screen::workAccountCompanyCreation:
            return new WorkAccountCompanyCreationView(context, parent);
        case Screen::demoSandboxCompanyCreation:
            return new DemoSandboxCompanyCreationView(context, parent);
        }
        return new QWidget(parent);
    });
}

QWidget *OnboardingCoordinator::signedOutNavigation(Screen root, QWidget *parent)
{
    // m_navigation is replaced on each build, and the push lambdas read it at click time, so they
    // act on the navigation that is current then.
    m_navigation = new NavigationStack(root == Screen::login ? loginView() : registerStartView(), parent);
    return m_navigation;
}

QWidget *OnboardingCoordinator::loginView()
{
    auto *view = new LoginView(m_context);
    // The view is the connection context, so the connection ends when the view is destroyed.
    connect(view, &LoginView::registerRequested, view, [this] { m_navigation->push(registerStartView()); });
    return view;
}

QWidget *OnboardingCoordinator::registerStartView()
{
    auto *view = new RegisterStartView(m_context);
    connect(view, &RegisterStartView::signInRequested, view, [this] { m_navigation->push(loginView()); });
    connect(view, &RegisterStartView::testModeSignInRequested, view, [this] { pushTestModeSignIn(); });
    return view;
}

void OnboardingCoordinator::pushTestModeSignIn()
{
    auto *signIn = new DemoSandboxLoginView(m_context);
    // "Abort" there goes back to the registration start.
    connect(signIn, &DemoSandboxLoginView::dismissRequested, m_navigation, &NavigationStack::pop);
    m_navigation->push(signIn);
}

#include "moc_onboarding_coordinator.cpp"
