#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The JSON date coding of Part 2.104.
namespace JsonDateCoding {

// Request date encoding: ISO 8601 internet date-time with milliseconds and the designator Z,
// in UTC ("2026-03-01T09:30:00.250Z"), whatever the date's own time zone.
QString encodeRequestDate(const QDateTime &date);

// Response date decoding (decodeFlexibleDate) of one text: ISO 8601 with fractional seconds and a
// zone first, then the nine fixed patterns in the POSIX locale, texts without a zone read as UTC.
// Returns the instant in UTC, or none when no form reads the text.
std::optional<QDateTime> decodeFlexibleDate(const QString &text);

// The debug description of a date text that no form reads: "Unable to decode date from string:
// '<text>'. Supported formats: ISO8601 variants with/without timezone." (It quotes the value, so
// it is kept as the decoding error's debug description, never printed.)
QString unreadableDateDebugDescription(const QString &text);

} // namespace JsonDateCoding
