#pragma once

#include <QString>

#include <optional>

// How instants and identifiers are written on the wire and read from paths.
class WireFormat
{
public:
    // ISO 8601 in UTC with milliseconds and the designator Z, e.g. 2026-12-14T09:30:00.000Z.
    static QString timestamp(qint64 msecsSinceEpoch);
    // A new identifier in canonical lower-case UUID text.
    static QString newId();
    // The canonical lower-case form of UUID text in either case; none for anything else.
    static std::optional<QString> canonicalId(const QString &text);
};
