#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

class AppState;
class AuthAPIService;
class OnboardingAPIService;
class OnboardingState;

// The company creation screens' form and their two roads: registering the user's own company
// from the form, or creating a demo workspace. A success makes the company the current one and
// marks the registration complete; the root view then moves on. The backend makes the creator the
// company's admin, so the session then holds the user as the backend has them now. A second start while a request
// runs does nothing. A success applies only to the session that asked for it: not after the user
// abandoned the screen ("Abort" signs out), nor once another user, or none, is signed in.
class OnboardingViewModel : public QObject
{
    Q_OBJECT

public:
    OnboardingViewModel(OnboardingAPIService &apiService, AuthAPIService &authService, AppState *appState,
                        OnboardingState *onboardingState, QObject *parent = nullptr);

    const QString &companyName() const { return m_companyName; }
    const QString &companyWebsite() const { return m_companyWebsite; }
    void setCompanyName(const QString &name);
    void setCompanyWebsite(const QString &website);
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }

    // The name has a character other than white space.
    bool isFormValid() const;

    QCoro::Task<void> registerCompany();
    QCoro::Task<void> createDemoWorkspace();
    // The user leaves (signs out): a request still under way is not cancelled, but its result
    // changes nothing when it arrives.
    void abandon() { m_abandoned = true; }

    // The host name of a typed web address ("https://" assumed when no scheme is typed), or
    // none for an empty text or one without a host.
    static std::optional<QString> websiteDomain(const QString &website);

Q_SIGNALS:
    void formChanged();
    void stateChanged();

private:
    enum class Road { ownCompany, demoWorkspace };
    QCoro::Task<void> create(Road road);
    void setLoading(bool loading, std::optional<QString> errorMessage);

    OnboardingAPIService &m_apiService;
    AuthAPIService &m_authService;
    AppState *m_appState;
    OnboardingState *m_onboardingState;
    QString m_companyName;
    QString m_companyWebsite;
    bool m_isLoading = false;
    bool m_abandoned = false;
    std::optional<QString> m_errorMessage;
};
