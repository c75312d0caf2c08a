/*
 * Checks an address against the scheme policy before the subclass's openAllowed hands it on. Also
 * keeps a process-wide opener pointer that falls back to a function-local DesktopUrlOpener.
 */
#include "app/url_opener.h"

#include <QDesktopServices>

namespace {
UrlOpener *g_sharedOpener = nullptr;
}

bool UrlOpener::isAllowed(const QUrl &url, Schemes schemes)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    // The comparison is on the lowercased scheme. Web addresses also need a host, so "https:foo"
    // is refused.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    return schemes == Schemes::WebAndMail && scheme == QLatin1String("mailto");
}

bool UrlOpener::open(const QUrl &url, Schemes schemes)
{
    return isAllowed(url, schemes) && openAllowed(url);
}

UrlOpener *UrlOpener::shared()
{
    // After setShared(nullptr), the next call brings back the desktop opener.
    if (!g_sharedOpener) {
        static DesktopUrlOpener desktopOpener;
        g_sharedOpener = &desktopOpener;
    }
    return g_sharedOpener;
}

void UrlOpener::setShared(UrlOpener *opener)
{
    g_sharedOpener = opener;
}

bool DesktopUrlOpener::openAllowed(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}
