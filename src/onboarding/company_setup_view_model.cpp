/*
 * Runs two coroutines over shared state. authenticateWithProvider tags each sign-in with an
 * attempt number and records the user of any session that sign-in starts.
 * createCompanyAndConnectUser sends the company to the onboarding service for that pending user,
 * or else for the current user. Both hold a QPointer so that nothing of a view model destroyed
 * while suspended is touched. Each change reaches the view through stateChanged, which
 * setErrorMessage always emits. The constructor and destructor bracket the app state's
 * setting-up-account flag.
 */
#include "onboarding/company_setup_view_model.h"

#include "auth/authentication_manager.h"
#include "auth/oauth_service.h"
#include "core/app_state.h"
#include "core/error.h"
#include "core/notification_center.h"
#include "onboarding/onboarding_api_service.h"
#include "onboarding/onboarding_state.h"

#include <QPointer>

namespace {
QString noUserText()
{
    return QStringLiteral("No user found. Please authenticate first.");
}

QString failureText(const Error &error)
{
    return QStringLiteral("Failed to set up company: ") + error.description();
}
} // namespace

CompanySetupViewModel::CompanySetupViewModel(const AppContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
{
    m_context.appState->setSettingUpAccount(true);
}

CompanySetupViewModel::~CompanySetupViewModel()
{
    m_context.appState->setSettingUpAccount(false);
}

QCoro::Task<void> CompanySetupViewModel::authenticateWithProvider(OAuthProvider provider)
{
    // cancelAuthentication and each later sign-in raise the counter, so an older sign-in that
    // finishes afterwards changes nothing.
    const quint64 attempt = ++m_authenticationAttempt;
    m_isAuthenticating = true;
    setErrorMessage(std::nullopt);
    QPointer<CompanySetupViewModel> self(this);
    // A sign-in that does not succeed leaves the old session: only a session it starts names a user.
    std::optional<QUuid> signedInUser;
    // The connection is bound to this, so it goes away if the view model is destroyed during the
    // sign-in; otherwise it is disconnected right after the await.
    const QMetaObject::Connection started = connect(m_context.authManager, &AuthenticationManager::sessionStarted, this,
                                                    [&signedInUser](const User &user) { signedInUser = user.id; });
    co_await m_context.authManager->signIn(provider);
    if (!self)
        co_return;
    disconnect(started);
    if (attempt != m_authenticationAttempt)
        co_return;
    if (signedInUser)
        m_pendingUserId = signedInUser;
    m_isAuthenticating = false;
    Q_EMIT stateChanged();
}

QCoro::Task<void> CompanySetupViewModel::createCompanyAndConnectUser(QString companyName, std::optional<QString> companyWebsite)
{
    if (m_isLoading)
        co_return;
    // The user from this sheet's sign-in takes precedence over the current user.
    std::optional<QUuid> userId = m_pendingUserId;
    if (!userId && m_context.appState->currentUser())
        userId = m_context.appState->currentUser()->id;
    if (!userId) {
        setErrorMessage(noUserText());
        co_return;
    }
    m_isLoading = true;
    setErrorMessage(std::nullopt);
    QPointer<CompanySetupViewModel> self(this);
    // The context is copied so that the session updates after the await still work if the view
    // model is gone.
    const AppContext context = m_context;
    std::optional<VerifyConnectionTokenResponse> reply;
    std::optional<QString> failure;
    try {
        // The id is sent as upper-case text without braces, in the form
        // "1B4E28BA-2FA1-11D2-883F-0016D3CCA427".
        reply = co_await context.onboardingService->createCompanyAndConnectUser(
            userId->toString(QUuid::WithoutBraces).toUpper(), std::move(companyName), std::move(companyWebsite));
    } catch (const Error &error) {
        failure = failureText(error);
    }
    if (reply) {
        // The new company belongs to the user whether or not the sheet is still open.
        context.appState->setSession(reply->user, reply->company);
        context.authManager->setAuthenticationState(AuthenticationState::authenticated);
        context.onboardingState->setHasCompletedRegistration(true);
        context.onboardingState->setCurrentFlow(OnboardingFlow::workAccount);
        context.notificationCenter->post(NotificationCenter::kCompanyDidChange);
    }
    if (!self)
        co_return;
    // Only a success forgets the pending user; after a failure, a retry still targets the same
    // user.
    if (reply)
        m_pendingUserId.reset();
    m_isLoading = false;
    setErrorMessage(failure);
}

void CompanySetupViewModel::cancelAuthentication()
{
    if (!m_isAuthenticating)
        return;
    ++m_authenticationAttempt;
    m_isAuthenticating = false;
    m_context.oauthService->cancel();
    Q_EMIT stateChanged();
}

void CompanySetupViewModel::setErrorMessage(std::optional<QString> message)
{
    m_errorMessage = std::move(message);
    Q_EMIT stateChanged();
}

#include "moc_company_setup_view_model.cpp"
