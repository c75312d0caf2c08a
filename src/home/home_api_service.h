#pragma once

#include "api/base_api_service.h"
#include "api/calendar_event.h"
#include "api/calendar_status_response.h"
#include "api/create_manual_calendar_event_body.h"

#include <QCoro/QCoroTask>
#include <QList>

// The home screen's backend client: whether the user's calendar is connected, the upcoming
// events (the backend decides which count), and adding an event by hand. Keeps no state
// between calls; every failure is an APIError.
class HomeAPIService : public BaseAPIService
{
public:
    static HomeAPIService &shared();

    using BaseAPIService::BaseAPIService;

    // GET "/calendar/status"
    QCoro::Task<CalendarStatusResponse> getCalendarStatus();
    // GET "/calendar/upcoming-meetings": the events in the order of the reply.
    QCoro::Task<QList<CalendarEvent>> getUpcomingMeetings();
    // POST "/calendar/add-event": the created event.
    QCoro::Task<CalendarEvent> addManualCalendarEvent(CreateManualCalendarEventBody body);
};
