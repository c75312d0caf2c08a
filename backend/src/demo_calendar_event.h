#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

// A calendar event in the wire form of the calendar event record, as the demo data attaches
// it to recorded meetings: an external meeting with a join address and named attendees.
class DemoCalendarEvent
{
public:
    struct Attendee
    {
        QString displayName;
        QString email;
    };

    static QJsonObject make(const QString &eventId, const QString &title, qint64 startMs, qint64 endMs,
                            const QString &platform, const QString &url, const QList<Attendee> &attendees);
};
