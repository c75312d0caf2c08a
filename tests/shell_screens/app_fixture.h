/*
 * Builds one test's whole app object graph, wired the way the app wires it, against the in-process
 * fake backend or against a backend whose address is given. Members are built in declaration
 * order, and each one is handed only members declared above it, so everything it is given already
 * exists. The constructor installs the authentication manager and two services as process-wide
 * shared instances, and the destructor clears them, so no global points at a dead fixture. Copying
 * is deleted because members hold references to one another. Tests sign in, build the screens from
 * context(), and drive meetings through the coordinator and session manager.
 */
#pragma once

#include "api/meeting_prep_api_service.h"
#include "api/meetings_api_service.h"
#include "app/app_context.h"
#include "app/app_links.h"
#include "app/app_router.h"
#include "app/app_state.h"
#include "app/meeting_prep_opener.h"
#include "app/notification_center.h"
#include "app/session_binding.h"
#include "app/shared_instance.h"
#include "app/window_manager.h"
#include "audio/audio_capture_coordinator.h"
#include "audio/audio_capture_manager.h"
#include "audio/audio_permission_manager.h"
#include "audio/soxr_resampler.h"
#include "auth/auth_api_service.h"
#include "auth/authentication_manager.h"
#include "auth/keychain_service.h"
#include "auth/oauth_service.h"
#include "auth/settings_api_service.h"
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
#include "overlay/overlay_placement.h"
#include "overlay/overlay_prompt_presenter.h"
#include "platform/overlay/overlay_panel.h"
#include "platform/audio/fake_audio_capture_backend.h"
#include "platform/clock/clock.h"
#include "platform/clock/delay.h"
#include "platform/clock/timer.h"
#include "platform/keychain/memory_keychain_item.h"
#include "platform/permissions/fake_capture_permissions.h"
#include "platform/windows/fake_window_system.h"
#include "session/active_meeting_coordinator.h"
#include "session/meeting_end_detector.h"
#include "session/meeting_session_manager.h"
#include "session/meeting_tracking_api_service.h"
#include "support/fake_backend.h"
#include "support/recording_url_opener.h"
#include "support/task_runner.h"
#include "transcription/meeting_transcription_chain.h"
#include "transcription/meeting_transcription_view_model.h"
#include "transcription/transcription_api_service.h"

#include <QJsonObject>

#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

// Every long-lived object of the app, made afresh for one test, talking to a fake backend or,
// when given its address, to another one.
struct AppFixture
{
    FakeBackend backend;
    // Declared right after backend, so the constructor can fill it from backend.baseURL() before
    // any service below is built with it.
    QString baseURL;
    RecordingUrlOpener browser;
    FakeClock clock;
    FakeDelay delay;
    MemoryKeychainItem item;
    KeychainService keychain{item, clock};
    AuthAPIService api{baseURL};
    OAuthService oauth{api, clock};
    AuthenticationManager authManager{keychain, api, oauth, clock, delay};
    SettingsAPIService settingsApi{baseURL};
    HomeAPIService homeApi{baseURL};
    MeetingsAPIService meetingsApi{baseURL};
    MeetingPrepAPIService meetingPrepApi{baseURL};
    KnowledgeBaseAPIService knowledgeBaseApi{baseURL};
    OnboardingAPIService onboardingApi{baseURL};
    QTemporaryDir directory;
    QSettings settings{directory.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    OnboardingState onboardingState{&settings};
    AppState appState;
    WindowManager windowManager;
    FakeTimerSource timers;
    FakeWindowSystem fakeWindows;
    IgnoredMeetingsHelper ignoredMeetings{clock};
    CalendarEventMonitor calendarMonitor;
    OverlayPanel overlayPanel;
    OverlayPlacement overlayPlacement{fakeWindows};
    OverlayPromptPresenter prompts{overlayPanel, overlayPlacement, timers};
    MeetingTrackingAPIService meetingTrackingApi{baseURL};
    // Shares the meeting-tracking service, clock and fake timers with the rest of the graph, so
    // the fake timers drive its sync ticks.
    MeetingSessionManager sessionManager{meetingTrackingApi, calendarMonitor, settings, clock, timers};
    // A started meeting is transcribed: the sound server's audio goes to the backend's stream. The
    // capture records from the scripted sound server unless the test sets another backend (the
    // real one, say) before the meeting starts.
    std::shared_ptr<FakeAudioCaptureBackend> soundServer = std::make_shared<FakeAudioCaptureBackend>();
    // Read each time makeCapture() runs, not once, so a test can replace it after construction as
    // long as the meeting has not started yet.
    std::shared_ptr<AudioCaptureBackend> captureBackend = soundServer;
    TranscriptionAPIService transcriptionApi{baseURL};
    InstantAnswerAPIService instantAnswerApi{baseURL};
    FakeDelay answerOptionsDelay; // the question-options request waits for elapse()
    // Computed from baseURL and transcriptionApi, which are both declared above and so already
    // set.
    MeetingTranscriptionSettings meetingTranscriptionSettings = transcriptionSettings();
    MeetingOverlayController overlay{{overlayPanel, overlayPlacement, prompts, ignoredMeetings, instantAnswerApi,
                                      answerOptionsDelay,
                                      [this]() -> std::unique_ptr<LiveTranscription> {
                                          // Each request from the overlay builds a new chain with
                                          // a new capture, and passes the session manager in so
                                          // the chain's transcript can reach the current session.
                                          return makeMeetingTranscription(makeCapture(), meetingTranscriptionSettings,
                                                                          &sessionManager);
                                      },
                                      {&AppLinks::openHelpCentre,
                                       [this]() -> std::optional<QString> {
                                           // Gives the current session's calendar event id, or
                                           // nothing when no meeting is running.
                                           const std::shared_ptr<MeetingSession> &live = sessionManager.currentSession();
                                           return live ? live->metadata.calendarEventId : std::nullopt;
                                       },
                                       [this](const QString &eventId) { openMeetingPrep(notifications, eventId); }}}};
    // Built after the overlay, and the overlay is then pointed back at it in the constructor,
    // because each needs the other.
    ActiveMeetingCoordinator coordinator{sessionManager, overlay, ignoredMeetings, clock};
    MeetingEndDetector endDetector;
    DetectionOrchestrator detection;
    MeetingPrepNotificationService prepReminder{{coordinator, calendarMonitor, prompts, clock, timers,
                                                 [this](const QString &eventId) { openMeetingPrep(notifications, eventId); }}};
    AppRouter router;
    NotificationCenter notifications;
    AudioPermissionManager permissions{std::make_shared<FakeCapturePermissions>(), std::make_shared<FakeDelay>()};
    // context() runs during member initialisation, which is only valid because every member it
    // points to is declared above this one.
    SessionBinding session{context()};

    // Detection reads the fake window system unless another one is given (not owned).
    explicit AppFixture(const QString &backendURL = QString(), WindowSystem *windowSystem = nullptr)
        : baseURL(backendURL.isEmpty() ? backend.baseURL() : backendURL)
        , endDetector(coordinator, ignoredMeetings, windowSystem ? *windowSystem : fakeWindows, overlay, clock, timers)
        , detection({windowSystem ? *windowSystem : fakeWindows, coordinator, prompts, ignoredMeetings, calendarMonitor,
                     clock, timers, &CalendarEventDetector::mainScreenArea, &endDetector})
    {
        // Installed in the constructor body, after every member is built, and undone in reverse
        // order in the destructor.
        AuthorizationSource::setShared(&authManager);
        // Closes the loop between the overlay and the coordinator, which cannot be done while
        // members are still being built because the overlay comes first.
        overlay.setMeetingCoordinator(&coordinator);
        SharedInstance<SettingsAPIService>::replace(&settingsApi);
        SharedInstance<KnowledgeBaseAPIService>::replace(&knowledgeBaseApi);
    }
    ~AppFixture()
    {
        SharedInstance<KnowledgeBaseAPIService>::replace(nullptr);
        SharedInstance<SettingsAPIService>::replace(nullptr);
        AuthorizationSource::setShared(nullptr);
    }
    AppFixture(const AppFixture &) = delete;
    AppFixture &operator=(const AppFixture &) = delete;

    AppContext context()
    {
        // Raw pointers into this fixture, so the context must not outlive it.
        return {&appState, &windowManager, &authManager, &oauth, &detection, &prepReminder,
                &router, &notifications, &onboardingState, &permissions,
                &homeApi, &meetingsApi, &calendarMonitor, &clock, &timers, &onboardingApi, &meetingPrepApi};
    }

    // The capture the app makes for a meeting, on captureBackend.
    std::unique_ptr<AudioCaptureCoordinating> makeCapture() const
    {
        // One system clock is shared by the manager and the coordinator, so both read the same
        // real time.
        auto systemClock = std::make_shared<SystemClock>();
        return std::make_unique<AudioCaptureCoordinator>(
            std::make_unique<AudioCaptureManager>(captureBackend, systemClock, SoxrResampler::factory()), systemClock);
    }

    // The backend's stream on the same host and port; real time, as the network runs in real time.
    MeetingTranscriptionSettings transcriptionSettings()
    {
        MeetingTranscriptionSettings streaming;
        // The host and port are kept, the scheme becomes ws and the path is replaced by /v3/ws, so
        // any path in baseURL is dropped.
        QUrl stream(baseURL);
        stream.setScheme(QStringLiteral("ws"));
        stream.setPath(QStringLiteral("/v3/ws"));
        streaming.streamingBaseURL = stream.toString();
        // The key is fetched on the application object's thread through transcriptionApi.
        streaming.fetchKey = TranscriptionAPIService::fetcherOnThreadOf(QCoreApplication::instance(), transcriptionApi);
        streaming.clock = std::make_shared<SystemClock>();
        streaming.delay = std::make_shared<TimerDelay>();
        return streaming;
    }

    // Signed in as the user of the company, without going through the browser.
    void signIn(const User &user, const std::optional<Company> &company)
    {
        // Sets the state directly, with no stored tokens, so a later restore or verify request is
        // not involved.
        appState.setSession(user, company);
        authManager.setAuthenticationState(AuthenticationState::authenticated);
    }

    // Signed in with stored tokens, restored the way the start-up does it.
    bool restoreSession(const User &user, const std::optional<Company> &company)
    {
        AuthTokens tokens{QStringLiteral("token-1"), QStringLiteral("refresh-1"), QStringLiteral("Bearer"), std::nullopt,
                          clock.now()};
        // Expires one hour after the fake clock's present time, so the tokens are still valid
        // unless a test advances the clock.
        tokens.expiresAt = clock.now().addSecs(3600);
        item.setStored(tokens.toJson());
        QJsonObject reply{{QStringLiteral("user"), toJsonValue(user)}};
        if (company)
            reply.insert(QStringLiteral("company"), toJsonValue(*company));
        // The verify reply carries the user and, only when a company is given, the company.
        backend.setReply("GET", QStringLiteral("/auth/verify"), FakeReply::json(200, reply));
        // The task is started before delay.elapse(), so any wait it has begun on the fake delay is
        // released. It is then run to its end, and the result is true only when it succeeded and
        // left the manager authenticated.
        auto task = authManager.checkAuthenticationStatus();
        delay.elapse();
        return TestTasks::run(std::move(task)).succeeded() && authManager.authenticationState() == AuthenticationState::authenticated;
    }

    static User user(UserRole role = UserRole::companyAdmin, std::optional<QString> firstName = QStringLiteral("Alex"),
                     std::optional<QString> lastName = QStringLiteral("Morgan"))
    {
        User user;
        // A new random id on each call, so two users built here are never equal by id.
        user.id = QUuid::createUuid();
        user.email = QStringLiteral("alex.morgan@northwind.example");
        user.role = role;
        user.firstName = std::move(firstName);
        user.lastName = std::move(lastName);
        return user;
    }

    static Company company(const QString &plan = QStringLiteral("business"), QList<CompanyFeature> features = {})
    {
        Company company;
        // A new random id on each call as well, while the plan text is turned into a PricingPlan.
        company.id = QUuid::createUuid();
        company.name = QStringLiteral("Northwind Analytics");
        company.pricingPlan = PricingPlan(plan);
        company.enabledFeatures = std::move(features);
        return company;
    }
};

// The widget of that object name that is visible on screen inside the root, or null.
inline QWidget *visibleChild(const QWidget *root, const QString &objectName)
{
    // findChildren searches the whole subtree, and the first match in its order that passes both
    // visibility checks is returned.
    for (QWidget *child : root->findChildren<QWidget *>(objectName)) {
        // isVisibleTo judges visibility relative to the root, and the attribute check also rejects
        // a widget hidden in its own right.
        if (child->isVisibleTo(const_cast<QWidget *>(root)) && !child->testAttribute(Qt::WA_WState_Hidden))
            return child;
    }
    return nullptr;
}
