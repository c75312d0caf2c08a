/*
 * Holds the latest event list and signals each replacement to listeners.
 */
#include "detection/calendar_event_monitor.h"

void CalendarEventMonitor::setUpcomingEvents(QList<CalendarEvent> events)
{
    m_upcomingEvents = std::move(events);
    Q_EMIT upcomingEventsChanged();
}
