#pragma once

// The end detector as detection switches it on and off with the other detectors; the
// live-meeting side implements it.
class MeetingEndDetection
{
public:
    virtual ~MeetingEndDetection() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};
