#include "api/meeting.h"

#include "api/json_writer.h"

Meeting Meeting::fromJson(const JsonReader &json)
{
    const JsonObjectReader object = json.object();
    Meeting meeting;
    meeting.id = object.get<QUuid>(QStringLiteral("id"));
    meeting.companyId = object.get<QUuid>(QStringLiteral("company_id"));
    meeting.userId = object.get<QUuid>(QStringLiteral("user_id"));
    meeting.meetingOwner = object.get<SimpleUser>(QStringLiteral("meeting_owner"));
    meeting.calendarEvent = object.getOptional<CalendarEvent>(QStringLiteral("calendar_event"));
    meeting.meetingPrepId = object.getOptional<QUuid>(QStringLiteral("meeting_prep_id"));
    meeting.meetingCustomerDomains = object.get<QList<QString>>(QStringLiteral("meeting_customer_domains"));
    meeting.meetingTitle = object.get<QString>(QStringLiteral("meeting_title"));
    meeting.meetingApplication = object.get<MeetingPlatform>(QStringLiteral("meeting_application"));
    meeting.startTimestampUtc = object.get<QDateTime>(QStringLiteral("start_timestamp_utc"));
    meeting.endTimestampUtc = object.get<QDateTime>(QStringLiteral("end_timestamp_utc"));
    meeting.transcript = object.get<QList<TranscriptItem>>(QStringLiteral("transcript"));
    meeting.instantAnswerLogs = object.get<QList<InstantAnswerLog>>(QStringLiteral("instant_answer_logs"));
    meeting.meetingType = object.get<QString>(QStringLiteral("meeting_type"));
    meeting.meetingNotes = object.get<QString>(QStringLiteral("meeting_notes"));
    meeting.knowledgeAnalysis = object.get<MeetingKnowledgeAnalysis>(QStringLiteral("knowledge_analysis"));
    return meeting;
}

QJsonObject Meeting::toJson() const
{
    JsonObjectWriter object;
    object.set(QStringLiteral("id"), id);
    object.set(QStringLiteral("company_id"), companyId);
    object.set(QStringLiteral("user_id"), userId);
    object.set(QStringLiteral("meeting_owner"), meetingOwner);
    object.setOptional(QStringLiteral("calendar_event"), calendarEvent);
    object.setOptional(QStringLiteral("meeting_prep_id"), meetingPrepId);
    object.set(QStringLiteral("meeting_customer_domains"), meetingCustomerDomains);
    object.set(QStringLiteral("meeting_title"), meetingTitle);
    object.set(QStringLiteral("meeting_application"), meetingApplication);
    object.set(QStringLiteral("start_timestamp_utc"), startTimestampUtc);
    object.set(QStringLiteral("end_timestamp_utc"), endTimestampUtc);
    object.set(QStringLiteral("transcript"), transcript);
    object.set(QStringLiteral("instant_answer_logs"), instantAnswerLogs);
    object.set(QStringLiteral("meeting_type"), meetingType);
    object.set(QStringLiteral("meeting_notes"), meetingNotes);
    object.set(QStringLiteral("knowledge_analysis"), knowledgeAnalysis);
    return object.object();
}

QString Meeting::formattedTimeRange(const QLocale &locale) const
{
    const auto timeOfDay = [&locale](const QDateTime &instant) {
        return locale.toString(instant.toLocalTime().time(), QLocale::ShortFormat);
    };
    return timeOfDay(startTimestampUtc) + QStringLiteral(" – ") + timeOfDay(endTimestampUtc);
}

QString Meeting::formattedDuration() const
{
    const qint64 minutes = startTimestampUtc.msecsTo(endTimestampUtc) / 60'000; // truncated toward zero
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (hours > 0)
        return QString::number(hours) + QStringLiteral("h ") + QString::number(rest) + QLatin1Char('m');
    return QString::number(rest) + QLatin1Char('m');
}
