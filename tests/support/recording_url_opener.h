#pragma once

#include "core/shared_instance.h"
#include "core/url_opener.h"

#include <QList>

// Stands in for the desktop's browser while it lives (it registers itself as the shared opener):
// records every address the app's policy lets through, opens nothing.
class RecordingUrlOpener final : public UrlOpener
{
public:
    RecordingUrlOpener() = default;
    RecordingUrlOpener(const RecordingUrlOpener &) = delete;
    RecordingUrlOpener &operator=(const RecordingUrlOpener &) = delete;

    const QList<QUrl> &opened() const { return m_opened; }

protected:
    bool openAllowed(const QUrl &url) override
    {
        m_opened.append(url);
        return true;
    }

private:
    QList<QUrl> m_opened;
    SharedInstance<UrlOpener>::Registration m_registration{*this};
};
