#pragma once

#include "app/url_opener.h"

#include <QList>

// An opener that records what the policy lets through instead of starting a browser.
class RecordingUrlOpener final : public UrlOpener
{
public:
    QList<QUrl> opened;

protected:
    bool openAllowed(const QUrl &url) override
    {
        opened.append(url);
        return true;
    }
};
