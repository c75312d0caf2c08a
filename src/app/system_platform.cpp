#include "app/system_platform.h"

#include "auth/keychain_service.h"
#include "core/app_identity.h"
#include "ui/desktop_displays.h"

SystemPlatform::SystemPlatform()
    : m_configuration(Configuration::resourcePath())
    , m_keychainItem(QLatin1String(AppIdentity::kBundleIdentifier) + QLatin1String(KeychainService::kServiceSuffix),
                     QLatin1String(KeychainService::kAccount))
    , m_capturePermissions(&DesktopDisplays::screenCount)
{
    m_registrations.add(m_configuration).add<UrlOpener>(m_urlOpener).add<SecureRandom>(m_secureRandom);
}

AppPlatform SystemPlatform::parts()
{
    return AppPlatform{
        .network = m_network,
        .apiBaseURL = m_configuration.apiBaseURL(),
        .clock = m_clock,
        .delay = m_delay,
        .keychainItem = m_keychainItem,
        .colorSchemeSource = m_colorSchemeSource,
        .capturePermissions = m_capturePermissions,
        .forcedColorScheme = Appearance::parseForcedScheme(qEnvironmentVariable("VERBALO_COLOR_SCHEME")),
        .settings = m_settings,
    };
}
