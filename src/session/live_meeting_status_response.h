#pragma once

#include "api/json_record.h"

#include <QString>

// The reply to a live-meeting update or processing request; "status" is passed on uninterpreted.
struct LiveMeetingStatusResponse
{
    QString status;

    static constexpr auto jsonFields() { return std::tuple{jsonField("status", &LiveMeetingStatusResponse::status)}; }
};

using UpdateMeetingResponse = LiveMeetingStatusResponse;
using ProcessMeetingResponse = LiveMeetingStatusResponse;
