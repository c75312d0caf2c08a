#pragma once

#include "meetings/meeting_store.h"

class CalendarStore;

// The calendar events of seeded recorded meetings are kept in the owner's calendar as well, as
// a real calendar keeps the events of meetings that took place: what refers to such an event
// (the meeting's preparation) finds it.
namespace SeededCalendarEvents {

// Adds the meeting's calendar event, if it has one, to the calendar of the meeting's owner.
void keep(const CalendarStore &calendars, const MeetingStore::NewMeeting &meeting);

} // namespace SeededCalendarEvents
