#pragma once

#include "app/app_services.h"
#include "app/desktop_url_opener.h"
#include "app/dialog_file_picker.h"
#include "core/configuration.h"
#include "core/shared_instance.h"
#include "platform/appearance/portal_color_scheme_source.h"
#include "platform/clock/clock.h"
#include "platform/clock/delay.h"
#include "platform/clock/timer.h"
#include "platform/keychain/secret_service_keychain_item.h"
#include "platform/permissions/linux_capture_permissions.h"
#include "platform/random/secure_random.h"
#include "platform/windows/x11_window_system.h"

#include <QNetworkAccessManager>
#include <QSettings>

// The desktop's parts the app runs on: the configuration resource, the network, the system clock
// and timers, the Secret Service item of the sign-in tokens, the browser, the kernel's random
// source, the portal's colour-scheme preference (or VERBALO_COLOR_SCHEME), what the sound server
// and the display let the app record, the sound server's capture, the X server's windows, the
// file dialog and the app's settings.
// While it lives the configuration, the browser and the random source are the shared ones. Needs
// the application object, with its name set.
class SystemPlatform
{
public:
    SystemPlatform();
    SystemPlatform(const SystemPlatform &) = delete;
    SystemPlatform &operator=(const SystemPlatform &) = delete;

    // What AppServices is built on.
    AppPlatform parts();

private:
    Configuration m_configuration;
    QNetworkAccessManager m_network;
    SystemClock m_clock;
    TimerDelay m_delay;
    QtTimerSource m_timers;
    SecretServiceKeychainItem m_keychainItem;
    DesktopUrlOpener m_urlOpener;
    SystemSecureRandom m_secureRandom;
    PortalColorSchemeSource m_colorSchemeSource;
    LinuxCapturePermissions m_capturePermissions;
    X11WindowSystem m_windowSystem;
    DialogFilePicker m_filePicker;
    QSettings m_settings;
    SharedRegistrations m_registrations;
};
