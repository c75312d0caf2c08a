#include "home/upcoming_day_groups.h"

#include <algorithm>

QList<UpcomingDayGroup> groupUpcomingByDay(const QList<CalendarEvent> &events)
{
    QList<UpcomingDayGroup> groups;
    for (const CalendarEvent &event : events) {
        if (!event.startTimestampUtc)
            continue;
        const QDate day = event.startTimestampUtc->toLocalTime().date();
        auto group = std::find_if(groups.begin(), groups.end(), [&day](const UpcomingDayGroup &existing) { return existing.day == day; });
        if (group == groups.end())
            groups.append({day, {event}});
        else
            group->events.append(event);
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const UpcomingDayGroup &left, const UpcomingDayGroup &right) { return left.day < right.day; });
    return groups;
}

QString dayHeaderTitle(const QDate &day, const QDateTime &now, const QLocale &locale)
{
    // Calendar days, not 24-hour spans: a day with a clock change still counts as one.
    const qint64 days = now.toLocalTime().date().daysTo(day);
    if (days == 0)
        return QStringLiteral("Today");
    if (days == 1)
        return QStringLiteral("Tomorrow");
    // Up to a week ahead by its weekday (a week ahead shares today's), beyond that by its date.
    if (days >= 2 && days <= 7)
        return locale.toString(day, QStringLiteral("dddd"));
    return locale.toString(day, QStringLiteral("MMMM d"));
}
