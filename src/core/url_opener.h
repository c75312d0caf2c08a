#pragma once

#include <QUrl>

// The one road from the app to the default browser, mail client or meeting application. Only
// http and https addresses are opened, plus mailto or the meeting applications' own links where
// the caller allows them; anything else (file, smb, javascript, ...) is refused.
class UrlOpener
{
public:
    // Web: http and https with a host. WebAndMail: also mailto. WebAndMeetingApps: also the join
    // links of the meeting applications (zoommtg, zoomus, msteams, webex, skype).
    enum class Schemes { Web, WebAndMail, WebAndMeetingApps };

    virtual ~UrlOpener() = default;

    // Opens the address when the policy allows it; returns whether it was handed on.
    bool open(const QUrl &url, Schemes schemes = Schemes::Web);

    static bool isAllowed(const QUrl &url, Schemes schemes);

    // The registered opener: the desktop's in the app, a recording one in tests.
    static UrlOpener *shared();

protected:
    virtual bool openAllowed(const QUrl &url) = 0;
};
