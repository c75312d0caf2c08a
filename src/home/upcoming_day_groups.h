#pragma once

#include "api/calendar_event.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

// The upcoming events of one local calendar day, in the order of the list they came from.
struct UpcomingDayGroup
{
    QDate day;
    QList<CalendarEvent> events;
};

// Groups events by the local day of their start, earliest day first; events without a start
// are left out.
QList<UpcomingDayGroup> groupUpcomingByDay(const QList<CalendarEvent> &events);

// The heading of a day group, seen at `now`: "Today", "Tomorrow", the weekday name for a day 2
// to 7 days ahead, otherwise the month name and day number ("March 12"), in the locale.
QString dayHeaderTitle(const QDate &day, const QDateTime &now, const QLocale &locale = QLocale());
