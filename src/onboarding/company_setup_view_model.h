#pragma once

#include "auth/oauth_provider.h"
#include "core/app_context.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QUuid>

#include <optional>

// The account set-up sheets of a demo-workspace user: an optional sign-in with another (work)
// account, then a company created from the form and connected to that user (or, without such a
// sign-in, to the signed-in user). On success the returned user and company become the session,
// registration counts as complete and "companyDidChange" is posted. While it exists the main
// layout stays on screen (the sign-in may bring an account without a company). A second company
// creation while one runs does nothing; a second sign-in takes over from the first, whose browser
// page then leads nowhere.
class CompanySetupViewModel : public QObject
{
    Q_OBJECT

public:
    explicit CompanySetupViewModel(const AppContext &context, QObject *parent = nullptr);
    ~CompanySetupViewModel() override;

    bool isLoading() const { return m_isLoading; }
    bool isAuthenticating() const { return m_isAuthenticating; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    const std::optional<QUuid> &pendingUserId() const { return m_pendingUserId; }

    // Signs in with the provider; a success remembers the user for the company creation. A
    // failed or cancelled sign-in sets no error text here (the authentication manager keeps it).
    QCoro::Task<void> authenticateWithProvider(OAuthProvider provider);
    // The user gives up the sign-in under way (or closes the sheet): the browser page can no
    // longer sign anyone in, and the signed-in user stays.
    void cancelAuthentication();
    // The website goes to the backend as typed.
    QCoro::Task<void> createCompanyAndConnectUser(QString companyName, std::optional<QString> companyWebsite);

Q_SIGNALS:
    void stateChanged();

private:
    void setErrorMessage(std::optional<QString> message);

    AppContext m_context;
    bool m_isLoading = false;
    bool m_isAuthenticating = false;
    quint64 m_authenticationAttempt = 0; // only the latest sign-in ends the signing-in state
    std::optional<QString> m_errorMessage;
    std::optional<QUuid> m_pendingUserId;
};
