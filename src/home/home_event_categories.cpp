/*
 * Sorts the events by start and splits them for the home screen at one moment. The comparator puts
 * events without a start first, and the stable sort keeps ties in input order. One pass then tests
 * each event against all three categories, so one event can land in several.
 */
#include "home/home_event_categories.h"

#include <algorithm>

namespace {

// Two events without a start compare equal, which keeps this a strict weak ordering, so
// stable_sort leaves them in their input order.
bool startsBefore(const CalendarEvent &left, const CalendarEvent &right)
{
    if (!right.startTimestampUtc)
        return false;
    return !left.startTimestampUtc || *left.startTimestampUtc < *right.startTimestampUtc;
}

bool hasStartAndEnd(const CalendarEvent &event)
{
    return event.startTimestampUtc && event.endTimestampUtc;
}

} // namespace

LocalDay LocalDay::containing(const QDateTime &moment)
{
    const QDate day = moment.toLocalTime().date();
    // The second before the next day starts, so a day that loses or gains an hour still ends at
    // 23:59:59 local time.
    return {day.startOfDay(Qt::LocalTime), day.addDays(1).startOfDay(Qt::LocalTime).addSecs(-1)};
}

HomeEventCategories categorizeHomeEvents(QList<CalendarEvent> events, const QDateTime &now)
{
    std::stable_sort(events.begin(), events.end(), startsBefore);
    const LocalDay today = LocalDay::containing(now);

    HomeEventCategories categories;
    for (const CalendarEvent &event : std::as_const(events)) {
        // The list is sorted, so the first match is the earliest-starting running event, and later
        // matches are skipped.
        if (!categories.ongoing && hasStartAndEnd(event) && *event.startTimestampUtc <= now && now <= *event.endTimestampUtc)
            categories.ongoing = event;
        if (event.startTimestampUtc && *event.startTimestampUtc > now)
            categories.upcoming.append(event);
        // The bounds are inclusive: an event from 23:30 yesterday to 00:30 today counts, and so
        // does one that ends exactly at today.start.
        if (hasStartAndEnd(event) && *event.startTimestampUtc <= today.end && *event.endTimestampUtc >= today.start)
            categories.today.append(event);
    }
    return categories;
}
