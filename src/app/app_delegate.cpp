/*
 * Routes the addresses the app is asked to open. An empty delivery only raises the window; a
 * sign-in callback raises the window and goes whole to the OAuth service.
 */
#include "app/app_delegate.h"

#include "app/raw_url.h"
#include "auth/oauth_service.h"

AppDelegate::AppDelegate(OAuthService &oauth, QObject *parent)
    : QObject(parent)
    , m_oauth(oauth)
{
}

void AppDelegate::openUrls(const QStringList &urls)
{
    if (urls.isEmpty())
        Q_EMIT activationRequested(); // a later start without an address: show the running window
    else
        handleIncomingURL(urls.constFirst());
}

void AppDelegate::handleIncomingURL(const QString &url)
{
    const std::optional<RawUrl> parts = RawUrl::split(url);
    // Addresses that split cannot parse, and any other scheme, are dropped without a signal.
    if (!parts || (parts->scheme != QLatin1String("verbalo") && parts->scheme != QLatin1String("verbalo-dev")))
        return;
    if (parts->host != QStringLiteral("oauth"))
        return;
    // The window is asked forward before the callback is passed on.
    Q_EMIT activationRequested();
    m_oauth.handleCallback(url);
}
