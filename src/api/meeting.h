#pragma once

#include "api/calendar_event.h"
#include "api/instant_answer_log.h"
#include "api/json_reader.h"
#include "api/meeting_knowledge_analysis.h"
#include "api/meeting_platform.h"
#include "api/simple_user.h"
#include "api/transcript_item.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QLocale>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>

// A meeting that the backend has stored and processed (Part 2.107). Identified by `id`.
struct Meeting
{
    QUuid id;                                    // "id", required
    QUuid companyId;                             // "company_id", required
    QUuid userId;                                // "user_id", required
    SimpleUser meetingOwner;                     // "meeting_owner", required
    std::optional<CalendarEvent> calendarEvent;  // "calendar_event"
    std::optional<QUuid> meetingPrepId;          // "meeting_prep_id"
    QList<QString> meetingCustomerDomains;       // "meeting_customer_domains", required
    QString meetingTitle;                        // "meeting_title", required
    MeetingPlatform meetingApplication = MeetingPlatform::other; // "meeting_application", required
    QDateTime startTimestampUtc;                 // "start_timestamp_utc", required
    QDateTime endTimestampUtc;                   // "end_timestamp_utc", required
    QList<TranscriptItem> transcript;            // "transcript", required
    QList<InstantAnswerLog> instantAnswerLogs;   // "instant_answer_logs", required
    QString meetingType;                         // "meeting_type", required (free text)
    QString meetingNotes;                        // "meeting_notes", required
    MeetingKnowledgeAnalysis knowledgeAnalysis;  // "knowledge_analysis", required

    static Meeting fromJson(const JsonReader &json);
    QJsonObject toJson() const;

    // The short-style start and end times of day, in the local time zone, joined by " – ".
    QString formattedTimeRange(const QLocale &locale = QLocale()) const;
    // Whole hours and minutes, truncated: "45m", "0m", "1h 0m", "2h 5m".
    QString formattedDuration() const;
};

Q_DECLARE_METATYPE(Meeting)
