#include "core/url_opener.h"

#include "core/shared_instance.h"

bool UrlOpener::isAllowed(const QUrl &url, Schemes schemes)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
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
    return &SharedInstance<UrlOpener>::get();
}
