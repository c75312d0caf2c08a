/*
 * Builds the desktop's concrete services as members and hands them out together as one
 * AppPlatform. Members are built in declaration order. The constructor registers the
 * configuration, the URL opener and the random source as the shared instances. It then prints the
 * window system's session notice, if X11WindowSystem gives one for the current X connection state
 * and the presence of WAYLAND_DISPLAY.
 */
#include "app/system_platform.h"

#include "audio/audio_capture_coordinator.h"
#include "auth/keychain_service.h"
#include "core/app_identity.h"
#include "core/diagnostics.h"
#include "detection/calendar_event_detector.h"
#include "transcription/audio_keep.h"
#include "ui/desktop_displays.h"

#include <QCoreApplication>

// The capture permissions are given a function to count screens, rather than a count taken now.
SystemPlatform::SystemPlatform()
    : m_configuration(Configuration::resourcePath())
    , m_keychainItem(QLatin1String(AppIdentity::kBundleIdentifier) + QLatin1String(KeychainService::kServiceSuffix),
                     QLatin1String(KeychainService::kAccount))
    , m_capturePermissions(&DesktopDisplays::screenCount)
    , m_windowSystem(QCoreApplication::applicationPid())
{
    // m_registrations is declared last, so it is destroyed before the members it registered.
    m_registrations.add(m_configuration).add<UrlOpener>(m_urlOpener).add<SecureRandom>(m_secureRandom);
    if (const auto notice = X11WindowSystem::sessionNotice(m_windowSystem.isConnected(),
                                                           qEnvironmentVariableIsSet("WAYLAND_DISPLAY")))
        Diagnostics::print(*notice);
}

AppPlatform SystemPlatform::parts()
{
    // A missing StreamingURLs entry for the environment gives an empty string. Each call builds a
    // fresh AppPlatform and reads the environment variable again.
    return AppPlatform{
        .network = m_network,
        .apiBaseURL = m_configuration.apiBaseURL(),
        .streamingBaseURL = m_configuration.entryForEnvironment(QStringLiteral("StreamingURLs")).value_or(QString()),
        .clock = m_clock,
        .delay = m_delay,
        .timers = m_timers,
        .keychainItem = m_keychainItem,
        .colorSchemeSource = m_colorSchemeSource,
        .capturePermissions = m_capturePermissions,
        .makeAudioCapture = [] { return std::make_unique<AudioCaptureCoordinator>(); },
        .windowSystem = m_windowSystem,
        .screenArea = &CalendarEventDetector::mainScreenArea,
        .filePicker = m_filePicker,
        .forcedColorScheme = Appearance::parseForcedScheme(qEnvironmentVariable("VERBALO_COLOR_SCHEME")),
        .settings = m_settings,
        .audioKeepDirectory = AudioKeep::defaultRoot(),
    };
}
