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

    // The opener the app uses; the desktop's by default, replaceable in tests (not owned).
    static UrlOpener *shared();
    static void setShared(UrlOpener *opener);

protected:
    virtual bool openAllowed(const QUrl &url) = 0;
};

// Hands addresses to the desktop (xdg-open through Qt).
class DesktopUrlOpener final : public UrlOpener
{
protected:
    bool openAllowed(const QUrl &url) override;
};
