#pragma once

#include "api/json_record.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

// The notes of one earlier meeting with the same customer. Its identity is
// `meetingId`, and two notes are equal exactly when their meetingId values are.
struct PreviousMeetingNote
{
    QUuid meetingId;
    QString meetingTitle;
    QDateTime startTimestampUtc;
    QString meetingNotes;
    QString meetingType;

    static constexpr auto jsonFields()
    {
        return std::tuple{
            jsonField("meeting_id", &PreviousMeetingNote::meetingId),
            jsonField("meeting_title", &PreviousMeetingNote::meetingTitle),
            jsonField("start_timestamp_utc", &PreviousMeetingNote::startTimestampUtc),
            jsonField("meeting_notes", &PreviousMeetingNote::meetingNotes),
            jsonField("meeting_type", &PreviousMeetingNote::meetingType),
        };
    }

    const QUuid &id() const { return meetingId; }
    bool operator==(const PreviousMeetingNote &other) const { return meetingId == other.meetingId; }
};
