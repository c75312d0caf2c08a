/*
 * Builds the app's outside addresses from the configuration entries for the current environment.
 */
#include "core/app_links.h"

#include "core/configuration.h"
#include "core/secure_web_address.h"
#include "core/url_opener.h"

namespace AppLinks {
namespace {
QUrl configuredAddress(const QString &tableKey)
{
    // A missing entry gives an empty address, and StrictMode parsing marks malformed text as
    // invalid instead of correcting it.
    return QUrl(Configuration::shared().entryForEnvironment(tableKey).value_or(QString()), QUrl::StrictMode);
}
} // namespace

QUrl website()
{
    return configuredAddress(QStringLiteral("WebsiteURLs"));
}

QString tutorialImageBase()
{
    QString base = Configuration::shared().entryForEnvironment(QStringLiteral("TutorialImageURLs")).value_or(QString());
    // Trailing slashes are stripped, so a base ending in "//" loses both and callers can add their
    // own separator.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

void openHelpCentre()
{
    // Over https, or over http from this machine only (the local backend's page).
    const QUrl address = configuredAddress(QStringLiteral("HelpCenterURLs"));
    // Nothing opens when the address is empty or fails the check.
    if (isSecureWebAddress(address))
        UrlOpener::shared()->open(address);
}

} // namespace AppLinks
