#pragma once

#include "api/meetings_api_service.h"
#include "app/session_binding.h"
#include "audio/audio_permission_manager.h"
#include "auth/authentication_stack.h"
#include "auth/settings_api_service.h"
#include "core/app_context.h"
#include "core/app_router.h"
#include "core/app_state.h"
#include "core/notification_center.h"
#include "core/shared_instance.h"
#include "core/window_manager.h"
#include "detection/detection_orchestrator.h"
#include "onboarding/onboarding_state.h"
#include "overlay/meeting_prep_notification_service.h"
#include "platform/appearance/color_scheme.h"
#include "session/active_meeting_coordinator.h"
#include "session/meeting_session_manager.h"
#include "ui/appearance.h"
#include "ui/markdown_image_loader.h"

#include <QString>

#include <optional>

class CapturePermissions;
class Clock;
class ColorSchemeSource;
class Delay;
class KeychainItem;
class QNetworkAccessManager;
class QSettings;

// What the services run on, chosen by whoever builds them: the desktop's parts in the app
// (SystemPlatform), fakes in the tests (tests/support/test_platform.h). None is owned; all must
// outlive the services.
struct AppPlatform
{
    // The app's one network manager: every backend client and the image loader use it.
    QNetworkAccessManager &network;
    QString apiBaseURL;
    const Clock &clock;
    Delay &delay;
    KeychainItem &keychainItem;
    ColorSchemeSource &colorSchemeSource;
    // What the desktop lets the app record (the microphone, the screen and its audio).
    CapturePermissions &capturePermissions;
    std::optional<ColorScheme> forcedColorScheme;
    QSettings &settings;
};

// The one owning object of the application's long-lived services. main.cpp, the composition root,
// builds it on the desktop's parts; the tests' app fixture builds the same object on fakes. While
// it lives every service is its class's shared instance, and AppContext points into it.
//
// Adding a service: a member below (members are built in their order, so after what it needs),
// its registration in the constructor when code reaches it through shared(), and a pointer in
// AppContext when screens need it. The app and every test fixture then have it.
class AppServices
{
public:
    explicit AppServices(const AppPlatform &platform);
    AppServices(const AppServices &) = delete;
    AppServices &operator=(const AppServices &) = delete;

    // The long-lived objects the screens share.
    AppContext context();

    Appearance appearance;
    MarkdownImageLoader imageLoader;
    AuthenticationStack authentication;
    SettingsAPIService settingsAPIService;
    MeetingsAPIService meetingsAPIService;
    AppState appState;
    WindowManager windowManager;
    NotificationCenter notificationCenter;
    OnboardingState onboardingState;
    AudioPermissionManager permissionManager;
    ActiveMeetingCoordinator activeMeetingCoordinator;
    DetectionOrchestrator detectionOrchestrator;
    MeetingPrepNotificationService meetingPrepNotificationService;
    MeetingSessionManager meetingSessionManager;
    AppRouter router;

private:
    SharedRegistrations m_registrations;
    SessionBinding m_sessionBinding;
};
