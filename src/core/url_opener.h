#pragma once

#include <QUrl>

// The one road from the app to the default browser or mail client. Only http and https
// addresses are opened, and mailto where the caller allows it; anything else is refused.
class UrlOpener
{
public:
    enum class Schemes { Web, WebAndMail };

    virtual ~UrlOpener() = default;

    // Opens the address when the policy allows it; returns whether it was handed on.
    bool open(const QUrl &url, Schemes schemes = Schemes::Web);

    static bool isAllowed(const QUrl &url, Schemes schemes);

    // The registered opener: the desktop's in the app, a recording one in tests.
    static UrlOpener *shared();

protected:
    virtual bool openAllowed(const QUrl &url) = 0;
};
