#pragma once

#include "calendar/calendar_event_record.h"

#include <QList>
#include <QString>

#include <optional>

// The demo calendar of one user, laid out around a moment in the local time zone of this
// machine: a meeting that ended earlier today, one in progress (Google Meet), one that starts
// after a lead time, three later today, three tomorrow and three next week; internal meetings
// with the demo colleagues and external ones with the customers of the company directory (and
// one company it does not know), in all four meeting applications, with attendees with and
// without names. Event identifiers depend only on the user and the slot, so a preparation made
// for an event survives laying the calendar out again.
class DemoCalendar
{
public:
    // The domain of the demo colleagues: a demo workspace counts it as its own.
    static const QString kColleagueDomain;

    struct Owner
    {
        QString userId;
        QString email;
        std::optional<QString> displayName;
    };

    static QList<CalendarEventRecord> layOut(const Owner &owner, qint64 nowMs, qint64 leadMs);
};
