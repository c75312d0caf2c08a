#pragma once

#include "core/url_opener.h"

// Hands addresses to the desktop (xdg-open through Qt).
class DesktopUrlOpener final : public UrlOpener
{
protected:
    bool openAllowed(const QUrl &url) override;
};
