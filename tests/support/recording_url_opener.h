#pragma once

#include "app/url_opener.h"

#include <QList>

// Stands in for the desktop's browser while it lives: records every address the app's policy
// lets through, opens nothing (and restores the previous opener afterwards).
class RecordingUrlOpener final : public UrlOpener
{
public:
    RecordingUrlOpener() : m_previous(UrlOpener::shared()) { UrlOpener::setShared(this); }
    ~RecordingUrlOpener() override { UrlOpener::setShared(m_previous); }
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
    UrlOpener *m_previous;
};
