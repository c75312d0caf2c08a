#pragma once

#include "auth/settings_destructive_action.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <optional>

class AppState;
class AuthenticationManager;
class OnboardingState;
class SettingsAPIService;

// The account settings sheet: who may delete what, the confirmation waiting on screen, the
// deletions themselves and, after one succeeds, the sign-out and a fresh onboarding.
class SettingsViewModel : public QObject
{
    Q_OBJECT

public:
    // None is owned; all outlive the view model.
    SettingsViewModel(AppState *appState, AuthenticationManager *authManager, SettingsAPIService *apiService,
                      OnboardingState *onboardingState, QObject *parent = nullptr);

    bool isDeletingUser() const { return m_isDeletingUser; }
    bool isDeletingCompany() const { return m_isDeletingCompany; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    const std::optional<SettingsDestructiveAction> &pendingAction() const { return m_pendingAction; }
    bool shouldDismiss() const { return m_shouldDismiss; }

    // Accounts on the enterprise plan are changed by their administrators only.
    bool isEnterpriseManaged() const;
    // Administrators of a company outside the enterprise plan.
    bool canDeleteCompany() const;

    // Ask for the confirmation of a deletion when the user may perform it.
    void requestUserDeletion();
    void requestCompanyDeletion();
    // The confirmation's two answers.
    QCoro::Task<void> confirm(SettingsDestructiveAction action);
    void cancelPendingAction();

    // Each runs one deletion unless it is already running; the outcome shows in the fields.
    // A success signs the user out and starts onboarding afresh, also when the sheet has gone.
    QCoro::Task<void> deleteUser();
    QCoro::Task<void> deleteCompany();

Q_SIGNALS:
    void isDeletingUserChanged();
    void isDeletingCompanyChanged();
    void errorMessageChanged();
    void pendingActionChanged();
    void shouldDismissChanged();

private:
    QCoro::Task<void> runDeletion(SettingsDestructiveAction action);
    bool isDeleting(SettingsDestructiveAction action) const;
    void setDeleting(SettingsDestructiveAction action, bool deleting);
    void setErrorMessage(std::optional<QString> message);
    void setPendingAction(std::optional<SettingsDestructiveAction> action);

    AppState *m_appState;
    AuthenticationManager *m_authManager;
    SettingsAPIService *m_apiService;
    OnboardingState *m_onboardingState;
    bool m_isDeletingUser = false;
    bool m_isDeletingCompany = false;
    std::optional<QString> m_errorMessage;
    std::optional<SettingsDestructiveAction> m_pendingAction;
    bool m_shouldDismiss = false;
};
