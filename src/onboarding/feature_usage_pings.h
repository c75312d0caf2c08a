#pragma once

#include "auth/oauth_provider.h"

#include <QCoro/QCoroTask>

class OnboardingAPIService;

// The two pings of the onboarding screens. A failure is only printed; nothing waits for them.
namespace FeatureUsagePings {

// "login_option_selected" with {"login_provider": "GOOGLE"} or {"login_provider": "MICROSOFT"}.
QCoro::Task<void> sendLoginOption(OnboardingAPIService &api, OAuthProvider provider);
// "sandbox_registration_selected" without additional data.
QCoro::Task<void> sendSandboxRegistration(OnboardingAPIService &api);

} // namespace FeatureUsagePings
