/*
 * Describes a stored meeting and its JSON through a field table. The table's order is the order
 * the keys are written in. The keys of non-optional members must be present and non-null, or
 * decoding the whole meeting fails. The two helpers format the start and end times for display.
 */
#pragma once

#include "api/calendar_event.h"
#include "api/instant_answer_log.h"
#include "api/json_record.h"
#include "api/meeting_knowledge_analysis.h"
#include "api/meeting_platform.h"
#include "api/simple_user.h"
#include "api/transcript_item.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>

// A meeting that the backend has stored and processed. Identified by `id`.
struct Meeting
{
    QUuid id;
    QUuid companyId;
    QUuid userId;
    SimpleUser meetingOwner;
    // Optional: a missing or null key leaves it none, and none is not written.
    std::optional<CalendarEvent> calendarEvent;
    std::optional<QUuid> meetingPrepId;
    // Required, but it may be an empty array.
    QList<QString> meetingCustomerDomains;
    QString meetingTitle;
    // Required key; text other than the four raw values fails the decoding. The default only holds
    // before a decode.
    MeetingPlatform meetingApplication = MeetingPlatform::other;
    QDateTime startTimestampUtc;
    QDateTime endTimestampUtc;
    QList<TranscriptItem> transcript;
    QList<InstantAnswerLog> instantAnswerLogs;
    // Any string is accepted; it is not read as an enum.
    QString meetingType; // free text
    QString meetingNotes;
    // A nested object read and written through its own field table.
    MeetingKnowledgeAnalysis knowledgeAnalysis;

    // Every member is listed, so none keeps its default value after a successful decode.
    static constexpr auto jsonFields()
    {
        return std::tuple{
            jsonField("id", &Meeting::id),
            jsonField("company_id", &Meeting::companyId),
            jsonField("user_id", &Meeting::userId),
            jsonField("meeting_owner", &Meeting::meetingOwner),
            jsonField("calendar_event", &Meeting::calendarEvent),
            jsonField("meeting_prep_id", &Meeting::meetingPrepId),
            jsonField("meeting_customer_domains", &Meeting::meetingCustomerDomains),
            jsonField("meeting_title", &Meeting::meetingTitle),
            jsonField("meeting_application", &Meeting::meetingApplication),
            jsonField("start_timestamp_utc", &Meeting::startTimestampUtc),
            jsonField("end_timestamp_utc", &Meeting::endTimestampUtc),
            jsonField("transcript", &Meeting::transcript),
            jsonField("instant_answer_logs", &Meeting::instantAnswerLogs),
            jsonField("meeting_type", &Meeting::meetingType),
            jsonField("meeting_notes", &Meeting::meetingNotes),
            jsonField("knowledge_analysis", &Meeting::knowledgeAnalysis),
        };
    }

    // The short-style start and end times of day, in the local time zone, joined by " – ".
    QString formattedTimeRange(const QLocale &locale = QLocale()) const;
    // Whole hours and minutes, truncated: "45m", "0m", "1h 0m", "2h 5m".
    QString formattedDuration() const;
};

// Lets a Meeting be carried in a QVariant.
Q_DECLARE_METATYPE(Meeting)
