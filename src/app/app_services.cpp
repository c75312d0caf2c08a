/*
 * Builds every long-lived service from the platform's parts in member declaration order, each
 * taking references to members declared above it. It then registers the shared instances and links
 * the overlay controller back to the coordinator. Several members get callbacks that capture this,
 * so they reach notificationCenter, m_transcriptionSettings or the private helpers when called,
 * not when built. buildMeetingTranscription assembles one meeting's capture chain.
 * inMeetingMenuActions supplies the overlay menu's callbacks, and context hands screens pointers
 * into this object and into the platform's parts.
 */
#include "app/app_services.h"

#include "app/meeting_prep_opener.h"
#include "audio/audio_capture_coordinating.h"
#include "core/app_links.h"
#include "platform/clock/clock.h"
#include "platform/clock/delay.h"
#include "session/live_transcript_sink.h"
#include "transcription/audio_keep.h"
#include "transcription/kept_audio_transcription.h"
#include "transcription/meeting_transcription_view_model.h"

#include <QCoreApplication>

AppServices::AppServices(const AppPlatform &platform)
    : appearance(platform.colorSchemeSource, platform.forcedColorScheme)
    , imageLoader(platform.network)
    , tutorialImageLoader(platform.network, nullptr, MarkdownImageLoader::Addresses::httpsOrLoopback)
    , authentication(platform.network, platform.apiBaseURL, platform.clock, platform.delay, platform.keychainItem)
    , settingsAPIService(platform.network, platform.apiBaseURL)
    , meetingsAPIService(platform.network, platform.apiBaseURL)
    , meetingPrepAPIService(platform.network, platform.apiBaseURL)
    , homeAPIService(platform.network, platform.apiBaseURL)
    , knowledgeBaseAPIService(platform.network, platform.apiBaseURL, &platform.delay)
    , meetingTrackingAPIService(platform.network, platform.apiBaseURL)
    , transcriptionAPIService(platform.network, platform.apiBaseURL)
    , instantAnswerAPIService(platform.network, platform.apiBaseURL)
    , onboardingAPIService(platform.network, platform.apiBaseURL)
    , onboardingState(platform.settings)
    , permissionManager(platform.capturePermissions, platform.delay)
    , ignoredMeetingsHelper(platform.clock)
    , overlayPlacement(platform.windowSystem)
    , promptPresenter(overlayPanel, overlayPlacement, platform.timers)
    , meetingSessionManager(meetingTrackingAPIService, calendarEventMonitor, platform.settings, platform.clock,
                            platform.timers, platform.audioKeepDirectory)
    , keptSpeechRecovery(
          platform.audioKeepDirectory, meetingsAPIService, meetingTrackingAPIService,
          [this](KeptAudioReader audio) { return transcribeKeptAudio(std::move(audio), m_transcriptionSettings); },
          &meetingSessionManager)
    , meetingTranscriptions(
          [this](std::shared_ptr<MeetingSession> session) { return buildMeetingTranscription(std::move(session)); })
    , meetingOverlayController({overlayPanel, overlayPlacement, promptPresenter, ignoredMeetingsHelper,
                                instantAnswerAPIService, platform.delay, meetingTranscriptions, inMeetingMenuActions()})
    , activeMeetingCoordinator(meetingSessionManager, meetingOverlayController, meetingTranscriptions,
                               ignoredMeetingsHelper, platform.clock)
    , meetingEndDetector(activeMeetingCoordinator, ignoredMeetingsHelper, platform.windowSystem,
                         meetingOverlayController, platform.clock, platform.timers)
    , detectionOrchestrator({platform.windowSystem, activeMeetingCoordinator, promptPresenter, ignoredMeetingsHelper,
                             calendarEventMonitor, platform.clock, platform.timers, platform.screenArea,
                             &meetingEndDetector})
    , meetingPrepNotificationService({activeMeetingCoordinator, calendarEventMonitor, promptPresenter, platform.clock,
                                      platform.timers,
                                      [this](const QString &eventId) { openMeetingPrep(notificationCenter, eventId); }})
    , m_platform(platform)
    , m_transcriptionSettings(transcriptionSettings(platform))
    , m_sessionBinding(context())
{
    // The chained add calls register nine members as their classes' shared instances for the
    // lifetime of m_registrations.
    m_registrations.add(appearance)
        .add(imageLoader)
        .add(settingsAPIService)
        .add(meetingsAPIService)
        .add(appState)
        .add(windowManager)
        .add(notificationCenter)
        .add(onboardingState)
        .add(permissionManager);
    // The controller is built before activeMeetingCoordinator, which itself takes the controller,
    // so the link back can only be set once both exist.
    meetingOverlayController.setMeetingCoordinator(&activeMeetingCoordinator);
}

std::unique_ptr<LiveTranscription> AppServices::buildMeetingTranscription(std::shared_ptr<MeetingSession> session)
{
    // What its stream cannot send is kept beside the meeting's journal, created or not.
    std::shared_ptr<AudioKeep> keep = session && !m_platform.audioKeepDirectory.isEmpty()
        ? std::make_shared<AudioKeep>(m_platform.audioKeepDirectory, session->localId)
        : nullptr;
    // With no session there is neither a keep nor a sink, yet a fresh capture is still made. With
    // an empty keep directory only the keep is dropped.
    std::shared_ptr<LiveTranscriptSink> sink = session ? meetingSessionManager.transcriptSink(session) : nullptr;
    return makeMeetingTranscription(m_platform.makeAudioCapture(), m_transcriptionSettings, std::move(sink),
                                    std::move(keep));
}

// The menu gets four callbacks. They open the help centre and give the current session's calendar
// event id, which is none when there is no session or no event. They open that event's preparation
// page and subscribe a context object to session changes. Qt ends that connection when the context
// object is destroyed.
InMeetingMenuActions AppServices::inMeetingMenuActions()
{
    return {&AppLinks::openHelpCentre,
            [this]() -> std::optional<QString> {
                const std::shared_ptr<MeetingSession> &session = meetingSessionManager.currentSession();
                return session ? session->metadata.calendarEventId : std::nullopt;
            },
            [this](const QString &eventId) { openMeetingPrep(notificationCenter, eventId); },
            [this](QObject *context, std::function<void()> changed) {
                QObject::connect(&meetingSessionManager, &MeetingSessionManager::currentSessionChanged, context,
                                 std::move(changed));
            }};
}

MeetingTranscriptionSettings AppServices::transcriptionSettings(const AppPlatform &platform)
{
    // The stream runs in real time in the app and in the tests alike (the network does).
    MeetingTranscriptionSettings settings;
    settings.streamingBaseURL = platform.streamingBaseURL;
    // The key fetcher is tied to the application object's thread and to transcriptionAPIService,
    // which is declared earlier and so is already built when this initialiser runs.
    settings.fetchKey = TranscriptionAPIService::fetcherOnThreadOf(QCoreApplication::instance(), transcriptionAPIService);
    settings.clock = std::make_shared<SystemClock>();
    settings.delay = std::make_shared<TimerDelay>();
    return settings;
}

// Returns addresses of members and of the platform's clock, timers, delay and file picker. They
// stay valid only while this object and the platform live.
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
            &permissionManager,
            &homeAPIService,
            &meetingsAPIService,
            &calendarEventMonitor,
            &m_platform.clock,
            &m_platform.timers,
            &knowledgeBaseAPIService,
            &m_platform.delay,
            &m_platform.filePicker,
            &onboardingAPIService,
            &tutorialImageLoader,
            &meetingPrepAPIService,
            &keptSpeechRecovery};
}
