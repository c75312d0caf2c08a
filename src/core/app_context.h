#pragma once

class AppRouter;
class AppState;
class AudioPermissionManager;
class AuthenticationManager;
class DetectionOrchestrator;
class MeetingPrepNotificationService;
class NotificationCenter;
class OAuthService;
class OnboardingState;
class WindowManager;

// The long-lived objects the screens share, handed down from the application object.
// None is owned here; all outlive every screen.
struct AppContext
{
    AppState *appState = nullptr;
    WindowManager *windowManager = nullptr;
    AuthenticationManager *authManager = nullptr;
    OAuthService *oauthService = nullptr;
    DetectionOrchestrator *detectionOrchestrator = nullptr;
    MeetingPrepNotificationService *meetingPrepNotificationService = nullptr;
    AppRouter *router = nullptr;
    NotificationCenter *notificationCenter = nullptr;
    OnboardingState *onboardingState = nullptr;
    AudioPermissionManager *permissionManager = nullptr;
};
