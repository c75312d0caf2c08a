#include "core/app_links.h"

#include "core/configuration.h"
#include "core/url_opener.h"

namespace AppLinks {
namespace {
QUrl configuredAddress(const QString &tableKey)
{
    return QUrl(Configuration::shared().entryForEnvironment(tableKey).value_or(QString()), QUrl::StrictMode);
}
} // namespace

QUrl website()
{
    return configuredAddress(QStringLiteral("WebsiteURLs"));
}

void openHelpCentre()
{
    const QUrl address = configuredAddress(QStringLiteral("HelpCenterURLs"));
    if (address.isValid())
        UrlOpener::shared()->open(address);
}

} // namespace AppLinks
