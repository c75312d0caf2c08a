#pragma once

#include "api/meeting_prep_api_service.h"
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
#include "detection/calendar_event_monitor.h"
#include "detection/detection_orchestrator.h"
#include "detection/ignored_meetings_helper.h"
#include "home/home_api_service.h"
#include "knowledge/knowledge_base_api_service.h"
#include "onboarding/onboarding_api_service.h"
#include "onboarding/onboarding_state.h"
#include "overlay/instant_answer_api_service.h"
#include "overlay/meeting_overlay_controller.h"
#include "overlay/meeting_prep_notification_service.h"
#include "overlay/overlay_panel.h"
#include "overlay/overlay_placement.h"
#include "overlay/overlay_prompt_presenter.h"
#include "platform/appearance/color_scheme.h"
#include "session/active_meeting_coordinator.h"
#include "session/kept_speech_recovery.h"
#include "session/meeting_end_detector.h"
#include "session/meeting_session_manager.h"
#include "session/meeting_tracking_api_service.h"
#include "session/meeting_transcriptions.h"
#include "transcription/meeting_transcription_chain.h"
#include "transcription/transcription_api_service.h"
#include "ui/appearance.h"
#include "ui/markdown_image_loader.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AudioCaptureCoordinating;
class CapturePermissions;
class Clock;
class ColorSchemeSource;
class Delay;
class FilePicker;
class KeychainItem;
class QNetworkAccessManager;
class QSettings;
class TimerSource;
class WindowSystem;

// What the services run on, chosen by whoever builds them: the desktop's parts in the app
// (SystemPlatform), fakes in the tests (tests/support/test_platform.h). None is owned; all must
// outlive the services.
struct AppPlatform
{
    // The app's one network manager: every backend client and the image loader use it.
    QNetworkAccessManager &network;
    QString apiBaseURL;
    // The speech-to-text service's streaming address ("wss://…/v3/ws").
    QString streamingBaseURL;
    const Clock &clock;
    Delay &delay;
    // The repeating timers of detection, the live meeting and the screens.
    TimerSource &timers;
    KeychainItem &keychainItem;
    ColorSchemeSource &colorSchemeSource;
    // What the desktop lets the app record (the microphone, the screen and its audio).
    CapturePermissions &capturePermissions;
    // A new capture of the system audio and the microphone for each transcribed meeting.
    std::function<std::unique_ptr<AudioCaptureCoordinating>()> makeAudioCapture;
    // The desktop's windows and which application is in front (meeting detection).
    WindowSystem &windowSystem;
    // Where a window of a meeting calendar event must lie to count as on screen.
    CalendarEventDetector::ScreenArea screenArea;
    // The file dialog of the knowledge base's form.
    FilePicker &filePicker;
    std::optional<ColorScheme> forcedColorScheme;
    QSettings &settings;
    // Where a meeting's speech that could not be transcribed is kept until the next start
    // (AudioKeep, one folder a meeting).
    QString audioKeepDirectory;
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
    MarkdownImageLoader tutorialImageLoader;
    AuthenticationStack authentication;
    SettingsAPIService settingsAPIService;
    MeetingsAPIService meetingsAPIService;
    MeetingPrepAPIService meetingPrepAPIService;
    HomeAPIService homeAPIService;
    KnowledgeBaseAPIService knowledgeBaseAPIService;
    MeetingTrackingAPIService meetingTrackingAPIService;
    TranscriptionAPIService transcriptionAPIService;
    InstantAnswerAPIService instantAnswerAPIService;
    OnboardingAPIService onboardingAPIService;
    AppState appState;
    WindowManager windowManager;
    NotificationCenter notificationCenter;
    OnboardingState onboardingState;
    AudioPermissionManager permissionManager;
    // Meeting detection and the live meeting: the ignore list, today's calendar (which the home
    // screen hands over), the prompts in their floating panel on the meeting's screen, the tracked
    // meeting on the backend, the meeting's transcription chains, and the assistant over them (the
    // pill and the instant answers).
    IgnoredMeetingsHelper ignoredMeetingsHelper;
    CalendarEventMonitor calendarEventMonitor;
    OverlayPanel overlayPanel;
    OverlayPlacement overlayPlacement;
    OverlayPromptPresenter promptPresenter;
    MeetingSessionManager meetingSessionManager;
    // The speech an earlier run kept on disk, transcribed into its meetings at the start.
    KeptSpeechRecovery keptSpeechRecovery;
    MeetingTranscriptions meetingTranscriptions;
    MeetingOverlayController meetingOverlayController;
    ActiveMeetingCoordinator activeMeetingCoordinator;
    MeetingEndDetector meetingEndDetector;
    DetectionOrchestrator detectionOrchestrator;
    MeetingPrepNotificationService meetingPrepNotificationService;
    AppRouter router;

private:
    MeetingTranscriptionSettings transcriptionSettings(const AppPlatform &platform);
    // One meeting's transcription chain: a new capture, streamed into the meeting's live session.
    std::unique_ptr<LiveTranscription> buildMeetingTranscription(std::shared_ptr<MeetingSession> session);
    InMeetingMenuActions inMeetingMenuActions();

    const AppPlatform m_platform;
    const MeetingTranscriptionSettings m_transcriptionSettings;
    SharedRegistrations m_registrations;
    SessionBinding m_sessionBinding;
};
