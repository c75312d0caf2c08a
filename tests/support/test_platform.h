#pragma once

#include "app/app_services.h"
#include "core/configuration.h"
#include "core/shared_instance.h"
#include "platform/random/secure_random.h"
#include "support/fake_backend.h"
#include "support/fake_capture_permissions.h"
#include "support/fake_clock.h"
#include "support/fake_color_scheme_source.h"
#include "support/fake_delay.h"
#include "support/memory_keychain_item.h"
#include "support/recording_url_opener.h"

#include <QNetworkAccessManager>
#include <QSettings>
#include <QTemporaryDir>

// The desktop's parts for a test, the fake counterpart of SystemPlatform: the shipped
// configuration, a fake backend, the network, a browser that records what it is asked to open,
// the kernel's random source, a clock set by hand, delays that end when the test says, a keychain
// item in memory, a colour-scheme preference and capture permissions set by hand and settings in
// a temporary file. While
// it lives the configuration, the browser and the random source are the shared ones.
struct TestPlatform
{
    // The services talk to the fake backend, or to the backend at `apiBaseURL` when one is given.
    explicit TestPlatform(const QString &apiBaseURL = QString());
    TestPlatform(const TestPlatform &) = delete;
    TestPlatform &operator=(const TestPlatform &) = delete;

    // What AppServices is built on.
    AppPlatform parts();

    Configuration configuration;
    FakeBackend backend;
    QString baseURL;
    QNetworkAccessManager network;
    RecordingUrlOpener browser;
    SystemSecureRandom random;
    FakeClock clock;
    FakeDelay delay;
    MemoryKeychainItem item;
    FakeColorSchemeSource colorScheme;
    FakeCapturePermissions capturePermissions;
    QTemporaryDir directory;
    QSettings settings;

private:
    SharedRegistrations m_registrations;
};
