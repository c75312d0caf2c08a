#include "app/app_services.h"

AppServices::AppServices(const AppPlatform &platform)
    : appearance(platform.colorSchemeSource, platform.forcedColorScheme)
    , imageLoader(platform.network)
    , authentication(platform.network, platform.apiBaseURL, platform.clock, platform.delay, platform.keychainItem)
    , settingsAPIService(platform.network, platform.apiBaseURL)
    , meetingsAPIService(platform.network, platform.apiBaseURL)
    , onboardingState(platform.settings)
    , permissionManager(platform.capturePermissions, platform.delay)
    , activeMeetingCoordinator(platform.clock)
    , detectionOrchestrator(activeMeetingCoordinator)
    , m_sessionBinding(context())
{
    m_registrations.add(appearance)
        .add(imageLoader)
        .add(settingsAPIService)
        .add(meetingsAPIService)
        .add(appState)
        .add(windowManager)
        .add(notificationCenter)
        .add(onboardingState)
        .add(permissionManager)
        .add(activeMeetingCoordinator)
        .add(detectionOrchestrator)
        .add(meetingPrepNotificationService)
        .add(meetingSessionManager);
}

AppContext AppServices::context()
{
    return {&appState,
            &windowManager,
            &authentication.manager,
            &authentication.oauth,
            &detectionOrchestrator,
            &meetingPrepNotificationService,
            &router,
            &notificationCenter,
            &onboardingState,
            &permissionManager};
}
