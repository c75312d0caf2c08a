#pragma once

#include "api/calendar_event.h"

#include <QDateTime>
#include <QList>

#include <optional>

// The local day that contains a moment, in the user's time zone: its first instant and its
// last whole second (23:59:59 local time, also on days with a clock change).
struct LocalDay
{
    QDateTime start;
    QDateTime end;

    static LocalDay containing(const QDateTime &moment);
};

// What the home screen makes of the calendar events at one moment.
struct HomeEventCategories
{
    // The first event by start time that runs now (start <= now <= end).
    std::optional<CalendarEvent> ongoing;
    // The events that start after now, by start time.
    QList<CalendarEvent> upcoming;
    // The events with a start and an end that overlap today, by start time: what meeting
    // detection sees of the calendar.
    QList<CalendarEvent> today;
};

// Sorts the events by start time (stable: equal starts keep the backend's order; an event
// without a start sorts first) and splits them as above.
HomeEventCategories categorizeHomeEvents(QList<CalendarEvent> events, const QDateTime &now);
