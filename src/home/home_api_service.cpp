#include "home/home_api_service.h"

HomeAPIService &HomeAPIService::shared()
{
    // Made on first use and kept for the whole process (never destroyed: its network manager must
    // not outlive the application object at exit).
    static HomeAPIService *instance = new HomeAPIService();
    return *instance;
}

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
