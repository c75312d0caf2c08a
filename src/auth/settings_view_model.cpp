/*
 * Holds the account settings sheet's state and runs its deletions. Permission checks read the
 * current company and user from the app state. A request sets a pending action that the view turns
 * into a confirmation, and confirm clears it before the deletion runs. runDeletion sends a DELETE
 * and either records the error or, on success, signs out, resets onboarding to the work-account
 * flow and raises shouldDismiss. The setters emit their signal even when the value has not
 * changed.
 */
#include "auth/settings_view_model.h"

#include "api/company.h"
#include "api/user.h"
#include "core/app_state.h"
#include "core/error.h"
#include "auth/authentication_manager.h"
#include "auth/settings_api_service.h"
#include "onboarding/onboarding_state.h"

#include <QPointer>

namespace {
QString pathFor(SettingsDestructiveAction action)
{
    // Every action other than deleteUser maps to the company path.
    return action == SettingsDestructiveAction::deleteUser ? QStringLiteral("/settings/user") : QStringLiteral("/settings/company");
}
} // namespace

SettingsViewModel::SettingsViewModel(AppState *appState, AuthenticationManager *authManager, SettingsAPIService *apiService,
                                     OnboardingState *onboardingState, QObject *parent)
    : QObject(parent)
    , m_appState(appState)
    , m_authManager(authManager)
    , m_apiService(apiService)
    , m_onboardingState(onboardingState)
{
}

bool SettingsViewModel::isEnterpriseManaged() const
{
    const auto &company = m_appState->currentCompany();
    // Without a company the account is not enterprise-managed.
    return company && company->pricingPlan.isEnterprise();
}

bool SettingsViewModel::canDeleteCompany() const
{
    const auto &user = m_appState->currentUser();
    // Needs a user and a company on a plan other than enterprise, and a platform or company admin
    // role; any other role gets false.
    return !isEnterpriseManaged() && user && m_appState->currentCompany()
        && (user->role == UserRole::platformAdmin || user->role == UserRole::companyAdmin);
}

void SettingsViewModel::requestUserDeletion()
{
    if (!isEnterpriseManaged())
        setPendingAction(SettingsDestructiveAction::deleteUser);
}

void SettingsViewModel::requestCompanyDeletion()
{
    if (canDeleteCompany())
        setPendingAction(SettingsDestructiveAction::deleteCompany);
}

QCoro::Task<void> SettingsViewModel::confirm(SettingsDestructiveAction action)
{
    // Clears the pending action before the request starts, so the dialog state resets at once.
    setPendingAction(std::nullopt);
    co_await runDeletion(action);
}

void SettingsViewModel::cancelPendingAction()
{
    setPendingAction(std::nullopt);
}

QCoro::Task<void> SettingsViewModel::deleteUser()
{
    return runDeletion(SettingsDestructiveAction::deleteUser);
}

QCoro::Task<void> SettingsViewModel::deleteCompany()
{
    return runDeletion(SettingsDestructiveAction::deleteCompany);
}

QCoro::Task<void> SettingsViewModel::runDeletion(SettingsDestructiveAction action)
{
    // A second call for an action that is still running returns at once; user and company
    // deletions keep separate flags, so both may run at the same time.
    if (isDeleting(action))
        co_return;
    setDeleting(action, true);
    // Drops an earlier error, so a retry does not keep showing the last failure.
    setErrorMessage(std::nullopt);

    // The sheet may close while the request runs; what follows a success happens all the same.
    QPointer<SettingsViewModel> self(this);
    // Copied to locals because the steps after a success must still run after the view model is
    // destroyed, when its members can no longer be read.
    AuthenticationManager *authManager = m_authManager;
    OnboardingState *onboardingState = m_onboardingState;
    std::optional<QString> failure;
    const QString path = pathFor(action);
    try {
        co_await m_apiService->sendDeleteRequest(path);
    } catch (const Error &error) {
        failure = error.description();
    }
    if (failure) {
        // Members are touched only while the object still exists.
        if (self) {
            setErrorMessage(failure);
            setDeleting(action, false);
        }
        co_return;
    }

    // The sign-out is awaited before onboarding is reset.
    co_await authManager->signOut();
    onboardingState->setHasCompletedRegistration(false);
    onboardingState->setHasCompletedTutorial(false);
    onboardingState->setCurrentFlow(OnboardingFlow::workAccount);
    // Dismissal and clearing the flag need the object; the sign-out and onboarding reset above did
    // not.
    if (!self)
        co_return;
    m_shouldDismiss = true;
    Q_EMIT shouldDismissChanged();
    setDeleting(action, false);
}

bool SettingsViewModel::isDeleting(SettingsDestructiveAction action) const
{
    return action == SettingsDestructiveAction::deleteUser ? m_isDeletingUser : m_isDeletingCompany;
}

void SettingsViewModel::setDeleting(SettingsDestructiveAction action, bool deleting)
{
    // Sets one flag and emits only that flag's signal.
    if (action == SettingsDestructiveAction::deleteUser) {
        m_isDeletingUser = deleting;
        Q_EMIT isDeletingUserChanged();
    } else {
        m_isDeletingCompany = deleting;
        Q_EMIT isDeletingCompanyChanged();
    }
}

void SettingsViewModel::setErrorMessage(std::optional<QString> message)
{
    m_errorMessage = std::move(message);
    Q_EMIT errorMessageChanged();
}

void SettingsViewModel::setPendingAction(std::optional<SettingsDestructiveAction> action)
{
    m_pendingAction = action;
    Q_EMIT pendingActionChanged();
}

#include "moc_settings_view_model.cpp"
