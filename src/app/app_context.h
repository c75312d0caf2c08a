#pragma once

class AppRouter;
class AppState;
class AudioPermissionManager;
class AuthenticationManager;
class CalendarEventMonitor;
class Clock;
class DetectionOrchestrator;
class HomeAPIService;
class MeetingPrepClient;
class MeetingPrepNotificationService;
class MeetingsAPIService;
class NotificationCenter;
class OAuthService;
class OnboardingAPIService;
class OnboardingState;
class TimerSource;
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
    // The home screen's backend clients, and meeting detection's view of today's calendar,
    // which the home screen fills.
    HomeAPIService *homeService = nullptr;
    MeetingsAPIService *meetingsService = nullptr;
    CalendarEventMonitor *calendarMonitor = nullptr;
    // The wall clock and the repeating timers of the screens.
    const Clock *clock = nullptr;
    TimerSource *timers = nullptr;
    // The onboarding client: company creation and the feature-usage pings.
    OnboardingAPIService *onboardingService = nullptr;
    // The meeting preparation page's backend client.
    MeetingPrepClient *meetingPrepService = nullptr;
};
