/*
 * Parses the text in strict mode and leaves the scheme policy to the shared opener, whose answer
 * it returns.
 */
#include "ui/open_meeting_url.h"

#include "core/url_opener.h"

#include <QUrl>

bool openMeetingURL(const QString &text)
{
    return UrlOpener::shared()->open(QUrl(text, QUrl::StrictMode), UrlOpener::Schemes::WebAndMeetingApps);
}
