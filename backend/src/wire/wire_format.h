#pragma once

#include <QString>

#include <optional>

// How instants and identifiers are written on the wire and read from paths.
class WireFormat
{
public:
    // ISO 8601 in UTC with milliseconds and the designator Z, e.g. 2026-12-14T09:30:00.000Z.
    static QString timestamp(qint64 msecsSinceEpoch);
    // The instant of an ISO 8601 date-time as clients send it: "YYYY-MM-DDTHH:MM:SS", optional
    // fractional seconds (digits beyond milliseconds are dropped), then "Z", an offset "+HH:MM"
    // or nothing, which counts as UTC. None for anything else, including impossible dates.
    static std::optional<qint64> parseTimestamp(const QString &text);
    // A new identifier in canonical lower-case UUID text.
    static QString newId();
    // The canonical lower-case form of UUID text in either case; none for anything else.
    static std::optional<QString> canonicalId(const QString &text);
};
