/*
 * Builds the wire JSON that a seeded meeting carries as its calendar event, using the keys that
 * SeededCalendarEvents::keep reads back. It writes no description or meeting_id, so those come
 * back absent.
 */
#include "demo_calendar_event.h"

#include "wire_format.h"

#include <QJsonArray>

QJsonObject DemoCalendarEvent::make(const QString &eventId, const QString &title, qint64 startMs, qint64 endMs,
                                    const QString &platform, const QString &url, const QList<Attendee> &attendees)
{
    QJsonArray attendeeList;
    for (const Attendee &attendee : attendees) {
        // Each attendee becomes an object holding only email and display_name.
        attendeeList.append(QJsonObject{{QStringLiteral("email"), attendee.email},
                                        {QStringLiteral("display_name"), attendee.displayName}});
    }
    // The one url serves as both meeting_url and join_meeting_href, and every demo event is marked
    // external.
    return {
        {QStringLiteral("event_id"), eventId},
        {QStringLiteral("event_title"), title},
        {QStringLiteral("start_timestamp_utc"), WireFormat::timestamp(startMs)},
        {QStringLiteral("end_timestamp_utc"), WireFormat::timestamp(endMs)},
        {QStringLiteral("meeting_url"), url},
        {QStringLiteral("meeting_attendees"), attendeeList},
        {QStringLiteral("meeting_app"), platform},
        {QStringLiteral("is_external_meeting"), true},
        {QStringLiteral("join_meeting_href"), url},
    };
}
