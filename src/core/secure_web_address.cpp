/*
 * Decides whether an address may be used: it must be valid and have a host, then either be https,
 * or be http to localhost or a loopback address.
 */
#include "core/secure_web_address.h"

#include <QHostAddress>

bool isSecureWebAddress(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    const bool loopback = url.host() == QLatin1String("localhost") || QHostAddress(url.host()).isLoopback();
    return url.scheme() == QLatin1String("http") && loopback;
}
