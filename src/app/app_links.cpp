/*
 * Turns the current environment's entries in the configuration's address tables into links.
 */
#include "app/app_links.h"

#include "app/configuration.h"
#include "app/url_opener.h"

namespace AppLinks {
namespace {
QUrl configuredAddress(const QString &tableKey)
{
    // A missing entry becomes an empty string and so an invalid URL. StrictMode also rejects
    // malformed text, and openHelpCentre relies on both through isValid.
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
    // Every trailing slash is removed, so "base//" becomes "base".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

void openHelpCentre()
{
    const QUrl address = configuredAddress(QStringLiteral("HelpCenterURLs"));
    if (address.isValid())
        UrlOpener::shared()->open(address);
}

} // namespace AppLinks
