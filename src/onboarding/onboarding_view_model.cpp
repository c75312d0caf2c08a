#include "onboarding/onboarding_view_model.h"

#include "auth/auth_api_service.h"
#include "core/app_state.h"
#include "core/diagnostics.h"
#include "core/error.h"
#include "onboarding/onboarding_api_service.h"
#include "onboarding/onboarding_state.h"

#include <QPointer>
#include <QUrl>

OnboardingViewModel::OnboardingViewModel(OnboardingAPIService &apiService, AuthAPIService &authService,
                                         AppState *appState, OnboardingState *onboardingState, QObject *parent)
    : QObject(parent)
    , m_apiService(apiService)
    , m_authService(authService)
    , m_appState(appState)
    , m_onboardingState(onboardingState)
{
}

void OnboardingViewModel::setCompanyName(const QString &name)
{
    m_companyName = name;
    Q_EMIT formChanged();
}

void OnboardingViewModel::setCompanyWebsite(const QString &website)
{
    m_companyWebsite = website;
    Q_EMIT formChanged();
}

bool OnboardingViewModel::isFormValid() const
{
    return !m_companyName.trimmed().isEmpty();
}

namespace {

// Kept out of the coroutines: g++ 12 cannot put a string literal's array into a coroutine frame.
bool reportFormValidity(bool valid)
{
    Diagnostics::print(QStringLiteral("registerCompany, isFormValid: ")
                       + (valid ? QStringLiteral("true") : QStringLiteral("false")));
    return valid;
}

// The host of an address as it was typed: the authority without user information and port.
QString typedHost(const QString &address)
{
    const qsizetype start = address.indexOf(QLatin1String("://")) + 3;
    qsizetype end = start;
    while (end < address.size() && !QStringView(u"/?#").contains(address.at(end)))
        ++end;
    QString host = address.mid(start, end - start);
    host = host.mid(host.lastIndexOf(QLatin1Char('@')) + 1);
    if (host.startsWith(QLatin1Char('[')))
        return host.left(host.indexOf(QLatin1Char(']')) + 1);
    return host.left(host.indexOf(QLatin1Char(':')));
}

QString failureText(bool ownCompany, const Error &error)
{
    return (ownCompany ? QStringLiteral("Failed to create company: ")
                       : QStringLiteral("Failed to create demo workspace: "))
        + error.description();
}

// A creation that ended after the user left its screen: what became of it, for the log only.
void reportLateOutcome(bool ownCompany, const std::optional<Company> &company, const std::optional<QString> &failure)
{
    const QString what = ownCompany ? QStringLiteral("Company creation") : QStringLiteral("Demo workspace creation");
    if (company)
        Diagnostics::print(what + QStringLiteral(" finished after the user left: \"") + company->name
                           + QStringLiteral("\" was created but not opened"));
    else
        Diagnostics::print(what + QStringLiteral(" ended after the user left: ") + failure.value_or(QString()));
}

void reportUnreadUser(const Error &error)
{
    Diagnostics::print(QStringLiteral("The user could not be read after the company's creation: ")
                       + error.description());
}

} // namespace

QCoro::Task<void> OnboardingViewModel::registerCompany()
{
    if (!reportFormValidity(isFormValid()))
        co_return;
    co_await create(Road::ownCompany);
}

QCoro::Task<void> OnboardingViewModel::createDemoWorkspace()
{
    co_await create(Road::demoWorkspace);
}

QCoro::Task<void> OnboardingViewModel::create(Road road)
{
    if (m_isLoading)
        co_return;
    setLoading(true, std::nullopt);
    QPointer<OnboardingViewModel> self(this);
    OnboardingAPIService &api = m_apiService;
    AuthAPIService &auth = m_authService;
    AppState *appState = m_appState;
    OnboardingState *onboardingState = m_onboardingState;
    const std::optional<QUuid> user = appState->currentUserId();
    std::optional<Company> company;
    std::optional<QString> failure;
    try {
        if (road == Road::ownCompany)
            company = co_await api.registerCompany(m_companyName, websiteDomain(m_companyWebsite));
        else
            company = co_await api.createDemoSandbox();
    } catch (const Error &error) {
        failure = failureText(road == Road::ownCompany, error);
    }
    // The creator is now the company's admin: the user (and company) as the backend has them. A
    // failure here keeps the created company and the user as they were.
    std::optional<VerifyConnectionTokenResponse> session;
    if (company && self && !self->m_abandoned && appState->currentUserId() == user) {
        try {
            session = co_await auth.verifyConnectionToken();
        } catch (const Error &error) {
            reportUnreadUser(error);
        }
    }
    // The screen goes with the session: a reply that finds neither belongs to nobody on screen.
    // The user left without it, so it is not made theirs here; the log says how it ended.
    if (!self || self->m_abandoned || appState->currentUserId() != user) {
        reportLateOutcome(road == Road::ownCompany, company, failure);
        // Signed out meanwhile: the next sign-in opens the company, which the user is told now.
        if (company && !appState->currentUserId())
            onboardingState->reportCompanyCreatedAfterLeaving(company->name);
        co_return;
    }
    if (session && session->user.id == user) {
        appState->setCurrentUser(session->user);
        if (session->company)
            company = session->company;
    }
    if (company) {
        appState->setCurrentCompany(company);
        onboardingState->setHasCompletedRegistration(true);
        onboardingState->setCurrentFlow(OnboardingFlow::workAccount);
    }
    // The new company replaces the screen, which may go at once.
    if (self)
        self->setLoading(false, failure);
}

void OnboardingViewModel::setLoading(bool loading, std::optional<QString> errorMessage)
{
    m_isLoading = loading;
    m_errorMessage = std::move(errorMessage);
    Q_EMIT stateChanged();
}

std::optional<QString> OnboardingViewModel::websiteDomain(const QString &website)
{
    if (website.isEmpty())
        return std::nullopt;
    QString text = website.trimmed();
    if (!text.startsWith(QLatin1String("http://")) && !text.startsWith(QLatin1String("https://")))
        text.prepend(QLatin1String("https://"));
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    // QUrl gives the host in lower case: the domain keeps the letters as typed.
    const QString typed = typedHost(text);
    return typed.compare(url.host(), Qt::CaseInsensitive) == 0 ? typed : url.host();
}

#include "moc_onboarding_view_model.cpp"
