#pragma once

#include "http/connection_limits.h"

#include <QMetaType>

#include <optional>

Q_DECLARE_METATYPE(ConnectionLimits)

// What the bodies being received at once may hold: their bytes, and how many large JSON bodies.
struct BodiesInFlight
{
    qint64 bytes = 0;
    int largeJsonBodies = 0;
};

// Adds the column "limits" (ConnectionLimits) to a test's data, with a row for each way the
// bodies being received at once are held, made from `base`: "bytes", where they may hold
// `all.bytes` together, and "large JSON bodies", where those of half the largest body or more
// take turns, `all.largeJsonBodies` at a time. One holder's share is `perHolder`'s, where given;
// else it stays as in `base`.
void addBodiesInFlightRows(const ConnectionLimits &base, BodiesInFlight all,
                           std::optional<BodiesInFlight> perHolder = std::nullopt);
