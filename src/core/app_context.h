#pragma once

class AppRouter;
class AppState;
class AudioPermissionManager;
class AuthenticationManager;
class CalendarEventMonitor;
class Clock;
class Delay;
class DetectionOrchestrator;
class FilePicker;
class HomeAPIService;
class KeptSpeechRecovery;
class KnowledgeBaseAPIService;
class MarkdownImageLoader;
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
    // The knowledge base's backend client, the waits of its banners and its file dialog.
    KnowledgeBaseAPIService *knowledgeBaseService = nullptr;
    Delay *delay = nullptr;
    FilePicker *filePicker = nullptr;
    // The onboarding client: company creation and the feature-usage pings.
    OnboardingAPIService *onboardingService = nullptr;
    // The first-run tutorial's pictures (from our own backend, so also over http to this machine).
    MarkdownImageLoader *tutorialImageLoader = nullptr;
    // The meeting preparation page's backend client.
    MeetingPrepClient *meetingPrepService = nullptr;
    // The start's recovery of speech kept on disk: the meetings whose transcript it is finishing.
    const KeptSpeechRecovery *keptSpeechRecovery = nullptr;
};
