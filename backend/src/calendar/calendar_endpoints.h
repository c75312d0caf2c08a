#pragma once

#include <QHttpServerResponse>

class Authenticator;
class CalendarStore;
class Clock;
class CompanyDomains;
class Router;

// The signed-in user's calendar: whether the backend may read it, the events from the last
// day to a month ahead, and adding an event by hand.
class CalendarEndpoints
{
public:
    CalendarEndpoints(const CalendarStore &calendars, const CompanyDomains &domains,
                      const Authenticator &authenticator, const Clock &clock);

    void addRoutes(Router &router) const;

private:
    QHttpServerResponse status(const QHttpServerRequest &request) const;
    QHttpServerResponse upcomingMeetings(const QHttpServerRequest &request) const;
    QHttpServerResponse addEvent(const QHttpServerRequest &request) const;

    const CalendarStore &m_calendars;
    const CompanyDomains &m_domains;
    const Authenticator &m_authenticator;
    const Clock &m_clock;
};
