#pragma once

#include "meetings/live_meeting_options.h"

#include <chrono>

class QHttpServerRequest;

// The test knobs of live meetings at work: which requests fail, and how late replies come.
class LiveMeetingKnobs
{
public:
    explicit LiveMeetingKnobs(LiveMeetingOptions options);

    // Throws the configured HttpError when this request of the operation is to fail.
    void failIfAsked(LiveMeetingOptions::Operation operation);

    // How long to hold back the reply to a request; zero for every request that is not one of
    // the three live-meeting operations or has no delay configured.
    std::chrono::milliseconds replyDelay(const QHttpServerRequest &request) const;

private:
    LiveMeetingOptions m_options;
    std::map<LiveMeetingOptions::Operation, int> m_failed;
};
