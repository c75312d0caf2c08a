#pragma once

#include "api/meeting_platform.h"

#include <QString>

// Recognises the meetings of one meeting application in one setting (its desktop application,
// or its web client in a browser) by the window's title. Handlers keep no state.
class MeetingAppHandler
{
public:
    virtual ~MeetingAppHandler() = default;

    // The application's name; also what a declined detection is remembered by.
    virtual QString displayName() const = 0;
    virtual MeetingPlatform platform() const = 0;
    // True for a web client in a browser: such meetings never end by themselves.
    virtual bool isBrowserBased() const { return false; }
    virtual bool matchesWindowTitle(const QString &title) const = 0;
};
