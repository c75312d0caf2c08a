#pragma once

#include "api/json_record.h"

#include <tuple>

// The body of a request that sends nothing but must carry JSON: written as "{}".
struct EmptyBody
{
    static constexpr auto jsonFields() { return std::tuple{}; }
};
