/*
 * Sends the two onboarding pings through one helper. The helper awaits the API call and prints a
 * line for a caught Error, so that failure never reaches the caller's task.
 */
#include "onboarding/feature_usage_pings.h"

#include "app/diagnostics.h"
#include "app/error.h"
#include "onboarding/onboarding_api_service.h"

namespace FeatureUsagePings {
namespace {

// Sends the ping; a failure becomes one line starting with the prefix.
QCoro::Task<void> send(OnboardingAPIService &api, FeatureType feature, std::optional<QMap<QString, QString>> data,
                       QString failurePrefix)
{
    try {
        co_await api.sendFeatureUsagePing(feature, std::move(data));
    } catch (const Error &error) {
        // Only Error is caught; any other exception still goes to whoever awaits the task.
        Diagnostics::print(failurePrefix + error.description());
    }
}

} // namespace

QCoro::Task<void> sendLoginOption(OnboardingAPIService &api, OAuthProvider provider)
{
    // Any provider other than google is reported as "MICROSOFT".
    const QString providerText = provider == OAuthProvider::google ? QStringLiteral("GOOGLE") : QStringLiteral("MICROSOFT");
    return send(api, FeatureType::loginOptionSelected, QMap<QString, QString>{{QStringLiteral("login_provider"), providerText}},
                QStringLiteral("Failed to send login option ping: "));
}

QCoro::Task<void> sendSandboxRegistration(OnboardingAPIService &api)
{
    // No data map is sent with this ping.
    return send(api, FeatureType::sandboxRegistrationSelected, std::nullopt,
                QStringLiteral("Failed to send sandbox registration ping: "));
}

} // namespace FeatureUsagePings
