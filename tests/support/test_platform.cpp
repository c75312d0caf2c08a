/*
 * Builds the fake desktop a test runs the app on: the constructor picks the backend URL, the
 * settings file and the window system, and parts() gathers the members into an AppPlatform. The
 * capture factory in parts() reads captureBackend each time a capture is made, so a test can swap
 * that backend any time before a meeting starts.
 */
#include "support/test_platform.h"

#include "audio/audio_capture_coordinator.h"
#include "audio/audio_capture_manager.h"
#include "audio/soxr_resampler.h"
#include "detection/calendar_event_detector.h"
#include "platform/clock/clock.h"

#include <QUrl>

// These initializers read other members, so they rely on the header's declaration order: backend
// comes before baseURL, directory before settings, and windows before m_windowSystem.
TestPlatform::TestPlatform(const QString &apiBaseURL, WindowSystem *windowSystem)
    : configuration(Configuration::resourcePath())
    , baseURL(apiBaseURL.isEmpty() ? backend.baseURL() : apiBaseURL)
    , settings(directory.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat)
    , m_windowSystem(windowSystem ? *windowSystem : windows)
{
    m_registrations.add(configuration).add<SecureRandom>(random);
}

AppPlatform TestPlatform::parts()
{
    return AppPlatform{
        .network = network,
        .apiBaseURL = baseURL,
        .streamingBaseURL = streamingBaseURL(),
        .clock = clock,
        .delay = delay,
        .timers = timers,
        .keychainItem = item,
        .colorSchemeSource = colorScheme,
        .capturePermissions = capturePermissions,
        .makeAudioCapture =
            [this] {
                // Each capture gets its own SystemClock, shared by its manager and coordinator;
                // the test's FakeClock does not drive it.
                auto systemClock = std::make_shared<SystemClock>();
                // Each capture records from the scripted server as a client of its own.
                std::shared_ptr<AudioCaptureBackend> recordedFrom =
                    captureBackend == soundServer ? FakeAudioCaptureBackend::clientOf(soundServer) : captureBackend;
                return std::make_unique<AudioCaptureCoordinator>(
                    std::make_unique<AudioCaptureManager>(std::move(recordedFrom), systemClock,
                                                          SoxrResampler::factory()),
                    systemClock);
            },
        .windowSystem = m_windowSystem,
        .screenArea = &CalendarEventDetector::mainScreenArea,
        .filePicker = filePicker,
        .forcedColorScheme = std::nullopt,
        .settings = settings,
        .audioKeepDirectory = directory.filePath(QStringLiteral("audio_keep")),
    };
}

QString TestPlatform::streamingBaseURL() const
{
    QUrl stream(baseURL);
    stream.setScheme(QStringLiteral("ws"));
    stream.setPath(QStringLiteral("/v3/ws"));
    return stream.toString();
}
