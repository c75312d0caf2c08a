#include "api/meeting_prep_api_service.h"
#include "api/meetings_api_service.h"
#include "app/app_context.h"
#include "app/app_links.h"
#include "app/app_delegate.h"
#include "app/app_router.h"
#include "app/app_state.h"
#include "app/main_window.h"
#include "app/meeting_prep_opener.h"
#include "app/notification_center.h"
#include "app/session_binding.h"
#include "app/single_instance.h"
#include "app/startup_task.h"
#include "app/window_activation.h"
#include "app/window_manager.h"
#include "audio/audio_capture_coordinator.h"
#include "audio/audio_permission_manager.h"
#include "auth/authentication_manager.h"
#include "auth/oauth_service.h"
#include "detection/calendar_event_monitor.h"
#include "detection/detection_orchestrator.h"
#include "detection/ignored_meetings_helper.h"
#include "home/home_api_service.h"
#include "onboarding/onboarding_api_service.h"
#include "onboarding/onboarding_state.h"
#include "overlay/instant_answer_api_service.h"
#include "overlay/meeting_overlay_controller.h"
#include "overlay/meeting_prep_notification_service.h"
#include "overlay/overlay_placement.h"
#include "overlay/overlay_prompt_presenter.h"
#include "platform/overlay/overlay_panel.h"
#include "platform/clock/clock.h"
#include "platform/clock/delay.h"
#include "platform/clock/timer.h"
#include "platform/windows/x11_window_system.h"
#include "session/active_meeting_coordinator.h"
#include "session/meeting_end_detector.h"
#include "session/meeting_session_manager.h"
#include "session/meeting_tracking_api_service.h"
#include "transcription/meeting_transcription_chain.h"
#include "transcription/meeting_transcription_view_model.h"

#include <QApplication>
#include <QSettings>
#include <QTimer>

int main(int argc, char *argv[])
{
    // A later start hands its addresses (the browser's sign-in callback) to the running Verbalo
    // and quits before it builds anything for the screen.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const QStringList launchUrls = SingleInstance::urlsFromArguments(arguments);
    SingleInstance instance;
    switch (instance.claim(launchUrls)) {
    case SingleInstance::Role::HandedOver:
        return 0;
    case SingleInstance::Role::HandOverFailed:
        return 1;
    case SingleInstance::Role::Running:
        break;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Verbalo"));
    QApplication::setOrganizationName(QStringLiteral("Verbalo"));
    Q_INIT_RESOURCE(app_images);
    instance.listen();

    // Meeting detection: the window server, the ignore list, today's calendar (which the home
    // screen hands over) and the prompts. The clock and timers serve the screens too.
    const SystemClock clock;
    QtTimerSource timers;
    X11WindowSystem windowSystem(QCoreApplication::applicationPid());
    IgnoredMeetingsHelper ignoredMeetings(clock);
    CalendarEventMonitor calendarMonitor;
    OverlayPanel overlayPanel;
    OverlayPlacement overlayPlacement(windowSystem);
    OverlayPromptPresenter prompts(overlayPanel, overlayPlacement, timers);

    // The tracked meeting and its live meeting on the backend ("live_meeting_id" in the settings).
    QSettings settings;
    MeetingTrackingAPIService meetingTrackingApi;
    MeetingSessionManager sessionManager(meetingTrackingApi, calendarMonitor, settings, clock, timers);
    // The assistant over a started meeting: the pill, the instant answers, and the meeting's
    // transcription from the desktop's sound server into its live session.
    InstantAnswerAPIService instantAnswerApi;
    TimerDelay delay;
    const MeetingTranscriptionSettings transcriptionSettings = MeetingTranscriptionSettings::fromConfiguration();
    MeetingOverlayController overlay({
        overlayPanel,
        overlayPlacement,
        prompts,
        ignoredMeetings,
        instantAnswerApi,
        delay,
        [&sessionManager, &transcriptionSettings]() -> std::unique_ptr<LiveTranscription> {
            return makeMeetingTranscription(std::make_unique<AudioCaptureCoordinator>(), transcriptionSettings,
                                            &sessionManager);
        },
        {&AppLinks::openHelpCentre,
         [&sessionManager]() -> std::optional<QString> {
             const std::shared_ptr<MeetingSession> &session = sessionManager.currentSession();
             return session ? session->metadata.calendarEventId : std::nullopt;
         },
         [](const QString &eventId) { openMeetingPrep(*NotificationCenter::shared(), eventId); }},
    });
    ActiveMeetingCoordinator coordinator(sessionManager, overlay, ignoredMeetings, clock);
    overlay.setMeetingCoordinator(&coordinator);
    MeetingEndDetector endDetector(coordinator, ignoredMeetings, windowSystem, overlay, clock, timers);
    DetectionOrchestrator detection({windowSystem, coordinator, prompts, ignoredMeetings, calendarMonitor, clock, timers,
                                     &CalendarEventDetector::mainScreenArea, &endDetector});

    MeetingPrepNotificationService prepReminder({coordinator, calendarMonitor, prompts, clock, timers, [](const QString &eventId) {
                                                     openMeetingPrep(*NotificationCenter::shared(), eventId);
                                                 }});

    AppRouter router;
    const AppContext context{
        AppState::shared(),
        WindowManager::shared(),
        &AuthenticationManager::shared(),
        &OAuthService::shared(),
        &detection,
        &prepReminder,
        &router,
        NotificationCenter::shared(),
        OnboardingState::shared(),
        AudioPermissionManager::shared(),
        &HomeAPIService::shared(),
        &MeetingsAPIService::shared(),
        &calendarMonitor,
        &clock,
        &timers,
        &OnboardingAPIService::shared(),
        &MeetingPrepAPIService::shared(),
    };
    AuthorizationSource::setShared(context.authManager);
    SessionBinding session(context);

    MainWindow window(context);
    AppDelegate delegate(*context.oauthService);
    QObject::connect(&delegate, &AppDelegate::activationRequested, &window, [&window] { bringToFront(window); });
    QObject::connect(&instance, &SingleInstance::urlsReceived, &delegate, &AppDelegate::openUrls);

    window.show();
    runStartupTask(context.authManager, &sessionManager);
    // Addresses given to this start are handled once the app is up.
    if (!launchUrls.isEmpty())
        QTimer::singleShot(0, &delegate, [&delegate, launchUrls] { delegate.openUrls(launchUrls); });
    return app.exec();
}
