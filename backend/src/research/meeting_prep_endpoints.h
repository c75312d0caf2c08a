#pragma once

#include <QHttpServerResponse>

class Authenticator;
class CalendarStore;
class CompanyDomains;
class MeetingPrepResearcher;
class MeetingPrepStore;
class Router;

// The preparation of one of the signed-in user's external calendar events: made on the first
// request, reported as being created until the researcher has completed it, then kept.
class MeetingPrepEndpoints
{
public:
    MeetingPrepEndpoints(const MeetingPrepStore &preps, MeetingPrepResearcher &researcher,
                         const CalendarStore &calendars, const CompanyDomains &domains,
                         const Authenticator &authenticator);

    void addRoutes(Router &router) const;

private:
    QHttpServerResponse meetingPrep(const QHttpServerRequest &request, const QString &eventId) const;

    const MeetingPrepStore &m_preps;
    MeetingPrepResearcher &m_researcher;
    const CalendarStore &m_calendars;
    const CompanyDomains &m_domains;
    const Authenticator &m_authenticator;
};
