#include "home/home_api_service.h"

QCoro::Task<CalendarStatusResponse> HomeAPIService::getCalendarStatus()
{
    co_return co_await get<CalendarStatusResponse>(QStringLiteral("/calendar/status"));
}

QCoro::Task<QList<CalendarEvent>> HomeAPIService::getUpcomingMeetings()
{
    co_return co_await get<QList<CalendarEvent>>(QStringLiteral("/calendar/upcoming-meetings"));
}

QCoro::Task<CalendarEvent> HomeAPIService::addManualCalendarEvent(CreateManualCalendarEventBody body)
{
    co_return co_await post<CalendarEvent>(QStringLiteral("/calendar/add-event"), std::move(body));
}
