/*
 * Reads and writes a PreviousMeetingNote as a JSON object under the same five snake_case keys that
 * the header's jsonFields table lists, so both must change together. Every key is read with get
 * rather than getOptional, so each one is required.
 */
#include "api/previous_meeting_note.h"

#include "api/json_writer.h"

PreviousMeetingNote PreviousMeetingNote::fromJson(const JsonReader &json)
{
    const JsonObjectReader object = json.object();
    PreviousMeetingNote note;
    note.meetingId = object.get<QUuid>(QStringLiteral("meeting_id"));
    note.meetingTitle = object.get<QString>(QStringLiteral("meeting_title"));
    note.startTimestampUtc = object.get<QDateTime>(QStringLiteral("start_timestamp_utc"));
    note.meetingNotes = object.get<QString>(QStringLiteral("meeting_notes"));
    note.meetingType = object.get<QString>(QStringLiteral("meeting_type"));
    return note;
}

// Writes every field, empty ones included, under exactly the keys fromJson reads.
QJsonObject PreviousMeetingNote::toJson() const
{
    JsonObjectWriter object;
    object.set(QStringLiteral("meeting_id"), meetingId);
    object.set(QStringLiteral("meeting_title"), meetingTitle);
    object.set(QStringLiteral("start_timestamp_utc"), startTimestampUtc);
    object.set(QStringLiteral("meeting_notes"), meetingNotes);
    object.set(QStringLiteral("meeting_type"), meetingType);
    return object.object();
}
