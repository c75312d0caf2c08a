#include "core/url_opener.h"

#include "core/shared_instance.h"

#include <array>

namespace {

// The schemes by which the meeting applications' join links open the application itself.
constexpr std::array kMeetingAppSchemes{"zoommtg", "zoomus", "msteams", "webex", "skype"};

bool isMeetingAppScheme(const QString &scheme)
{
    for (const char *known : kMeetingAppSchemes) {
        if (scheme == QLatin1String(known))
            return true;
    }
    return false;
}

} // namespace

bool UrlOpener::isAllowed(const QUrl &url, Schemes schemes)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    switch (schemes) {
    case Schemes::Web:
        return false;
    case Schemes::WebAndMail:
        return scheme == QLatin1String("mailto");
    case Schemes::WebAndMeetingApps:
        // A link that names nothing past its scheme opens the bare application: not a meeting.
        return isMeetingAppScheme(scheme) && (!url.host().isEmpty() || !url.path().isEmpty() || url.hasQuery());
    }
    return false;
}

bool UrlOpener::open(const QUrl &url, Schemes schemes)
{
    return isAllowed(url, schemes) && openAllowed(url);
}

UrlOpener *UrlOpener::shared()
{
    return &SharedInstance<UrlOpener>::get();
}
