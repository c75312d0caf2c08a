#pragma once

#include "api/json_record.h"

#include <QString>

// The reply to the creation of a live meeting: the backend's identifier of it.
struct CreateMeetingResponse
{
    QString id;

    static constexpr auto jsonFields() { return std::tuple{jsonField("id", &CreateMeetingResponse::id)}; }
};
