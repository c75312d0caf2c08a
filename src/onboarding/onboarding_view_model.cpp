#include "onboarding/onboarding_view_model.h"

#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/error.h"
#include "onboarding/onboarding_api_service.h"
#include "onboarding/onboarding_state.h"

#include <QPointer>
#include <QUrl>

OnboardingViewModel::OnboardingViewModel(OnboardingAPIService &apiService, AppState *appState,
                                         OnboardingState *onboardingState, QObject *parent)
    : QObject(parent)
    , m_apiService(apiService)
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
    Diagnostics::print(QStringLiteral("registerCompany, isFormValid: ") + (valid ? QStringLiteral("true") : QStringLiteral("false")));
    return valid;
}

QString failureText(bool ownCompany, const Error &error)
{
    return (ownCompany ? QStringLiteral("Failed to create company: ") : QStringLiteral("Failed to create demo workspace: "))
        + error.description();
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
    AppState *appState = m_appState;
    OnboardingState *onboardingState = m_onboardingState;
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
    if (company) {
        // The company belongs to the signed-in user whether or not the screen is still there.
        appState->setCurrentCompany(company);
        onboardingState->setHasCompletedRegistration(true);
        onboardingState->setCurrentFlow(OnboardingFlow::workAccount);
    }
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
    return url.host();
}
