#include "support/test_platform.h"

TestPlatform::TestPlatform(const QString &apiBaseURL)
    : configuration(Configuration::resourcePath())
    , baseURL(apiBaseURL.isEmpty() ? backend.baseURL() : apiBaseURL)
    , settings(directory.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat)
{
    m_registrations.add(configuration).add<SecureRandom>(random);
}

AppPlatform TestPlatform::parts()
{
    return AppPlatform{
        .network = network,
        .apiBaseURL = baseURL,
        .clock = clock,
        .delay = delay,
        .keychainItem = item,
        .colorSchemeSource = colorScheme,
        .capturePermissions = capturePermissions,
        .forcedColorScheme = std::nullopt,
        .settings = settings,
    };
}
