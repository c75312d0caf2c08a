#pragma once

#include "api/calendar_event.h"

#include <QList>
#include <QObject>

// Today's calendar events as the home screen last handed them over (those that overlap today,
// by start time). The meeting side's one view of the calendar: it asks nothing of the backend,
// runs no timer, and is never cleared by detection or sign-out. GUI thread only.
class CalendarEventMonitor : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    const QList<CalendarEvent> &upcomingEvents() const { return m_upcomingEvents; }
    // Replaces the whole list.
    void setUpcomingEvents(QList<CalendarEvent> events);

Q_SIGNALS:
    void upcomingEventsChanged();

private:
    QList<CalendarEvent> m_upcomingEvents;
};
