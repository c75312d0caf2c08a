#pragma once

#include "api/json_reader.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

// The notes of one earlier meeting with the same customer (Part 2.108). Its identity is
// `meetingId`, and two notes are equal exactly when their meetingId values are.
struct PreviousMeetingNote
{
    QUuid meetingId;             // "meeting_id", required
    QString meetingTitle;        // "meeting_title", required
    QDateTime startTimestampUtc; // "start_timestamp_utc", required
    QString meetingNotes;        // "meeting_notes", required
    QString meetingType;         // "meeting_type", required

    const QUuid &id() const { return meetingId; }
    bool operator==(const PreviousMeetingNote &other) const { return meetingId == other.meetingId; }

    static PreviousMeetingNote fromJson(const JsonReader &json);
    QJsonObject toJson() const;
};
