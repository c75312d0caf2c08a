#pragma once

#include "app/app_services.h"
#include "core/configuration.h"
#include "core/shared_instance.h"
#include "platform/random/secure_random.h"
#include "platform/audio/audio_capture_backend.h"
#include "support/fake_audio_capture_backend.h"
#include "support/fake_backend.h"
#include "support/fake_capture_permissions.h"
#include "support/fake_clock.h"
#include "support/fake_color_scheme_source.h"
#include "support/fake_delay.h"
#include "support/fake_file_picker.h"
#include "support/fake_timer_source.h"
#include "support/fake_window_system.h"
#include "support/memory_keychain_item.h"
#include "support/recording_url_opener.h"

#include <QNetworkAccessManager>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

// The desktop's parts for a test, the fake counterpart of SystemPlatform: the shipped
// configuration, a fake backend, the network, a browser that records what it is asked to open,
// the kernel's random source, a clock set by hand, delays and timers that end or fire when the
// test says, a keychain item in memory, a colour-scheme preference and capture permissions set by
// hand, a sound server that plays what the test scripts (or the one the test sets), windows the
// test sets, a file picker that answers when told and settings in a temporary file. The live meeting's stream goes to the
// backend's "/v3/ws" in real time. While it lives the configuration, the browser and the random
// source are the shared ones.
struct TestPlatform
{
    // The services talk to the fake backend, or to the backend at `apiBaseURL` when one is given.
    // Detection reads the fake windows unless another window system is given (not owned).
    explicit TestPlatform(const QString &apiBaseURL = QString(), WindowSystem *windowSystem = nullptr);
    TestPlatform(const TestPlatform &) = delete;
    TestPlatform &operator=(const TestPlatform &) = delete;

    // What AppServices is built on.
    AppPlatform parts();
    // The backend's speech-to-text stream, on its host and port.
    QString streamingBaseURL() const;

    Configuration configuration;
    FakeBackend backend;
    QString baseURL;
    QNetworkAccessManager network;
    RecordingUrlOpener browser;
    SystemSecureRandom random;
    FakeClock clock;
    FakeDelay delay;
    FakeTimerSource timers;
    MemoryKeychainItem item;
    FakeColorSchemeSource colorScheme;
    FakeCapturePermissions capturePermissions;
    std::shared_ptr<FakeAudioCaptureBackend> soundServer = std::make_shared<FakeAudioCaptureBackend>();
    // What a meeting's capture records from: the scripted sound server unless the test sets
    // another backend (the real one, say) before the meeting starts.
    std::shared_ptr<AudioCaptureBackend> captureBackend = soundServer;
    FakeWindowSystem windows;
    FakeFilePicker filePicker;
    QTemporaryDir directory;
    QSettings settings;

private:
    WindowSystem &m_windowSystem;
    SharedRegistrations m_registrations;
};
