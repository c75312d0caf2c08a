#pragma once

#include "api/base_api_service.h"
#include "api/company.h"
#include "auth/verify_connection_token_response.h"
#include "onboarding/feature_type.h"

#include <QCoro/QCoroTask>
#include <QMap>

#include <optional>

// The onboarding calls: registering the signed-in user's company, creating a demo sandbox,
// creating a company for a user who signed in from a set-up sheet, and the feature-usage pings,
// which go out without authorisation so they work before sign-in. Every failure is an APIError.
class OnboardingAPIService : public BaseAPIService
{
public:
    static OnboardingAPIService &shared();

    using BaseAPIService::BaseAPIService;

    // POST "/onboarding/register-company"
    QCoro::Task<Company> registerCompany(QString companyName, std::optional<QString> companyDomain);
    // POST "/onboarding/create-demo-sandbox" with "{}"
    QCoro::Task<Company> createDemoSandbox();
    // POST "/onboarding/create-company-and-connect-user"; the backend connects only the caller.
    QCoro::Task<VerifyConnectionTokenResponse> createCompanyAndConnectUser(QString userId, QString companyName,
                                                                           std::optional<QString> companyDomain);
    // POST "/onboarding/feature-usage-ping", never with "Authorization"; the reply is discarded.
    QCoro::Task<void> sendFeatureUsagePing(FeatureType feature, std::optional<QMap<QString, QString>> additionalData);
};
