#include "onboarding/onboarding_api_service.h"

#include "onboarding/onboarding_requests.h"

namespace {

// The requests are handed on without a coroutine frame of their own: the bodies are built
// outside any co_await, so a request that throws before sending destroys them exactly once.
QCoro::Task<void> discardReply(QCoro::Task<EmptyResponse> reply)
{
    co_await std::move(reply);
}

} // namespace

OnboardingAPIService &OnboardingAPIService::shared()
{
    // Made on first use and kept for the whole process (its network manager must not outlive
    // the application object at exit).
    static OnboardingAPIService *instance = new OnboardingAPIService();
    return *instance;
}

QCoro::Task<Company> OnboardingAPIService::registerCompany(QString companyName, std::optional<QString> companyDomain)
{
    return post<Company>(QStringLiteral("/onboarding/register-company"),
                         RegisterCompanyRequest{std::move(companyName), std::move(companyDomain)});
}

QCoro::Task<Company> OnboardingAPIService::createDemoSandbox()
{
    return post<Company>(QStringLiteral("/onboarding/create-demo-sandbox"), EmptyRequest{});
}

QCoro::Task<VerifyConnectionTokenResponse> OnboardingAPIService::createCompanyAndConnectUser(
    QString userId, QString companyName, std::optional<QString> companyDomain)
{
    return post<VerifyConnectionTokenResponse>(
        QStringLiteral("/onboarding/create-company-and-connect-user"),
        CreateCompanyAndConnectUserRequest{std::move(userId), std::move(companyName), std::move(companyDomain)});
}

QCoro::Task<void> OnboardingAPIService::sendFeatureUsagePing(FeatureType feature,
                                                             std::optional<QMap<QString, QString>> additionalData)
{
    return discardReply(post<EmptyResponse>(QStringLiteral("/onboarding/feature-usage-ping"),
                                            FeatureUsagePingRequest{feature, std::move(additionalData)}, Authorization::none));
}
