#pragma once

#include "calendar/linked_calendar_events.h"

class CalendarStore;
class CompanyDomains;

// The events of the users' calendars, for live meetings that name one: the customer domains
// are the attendees' domains outside the company's own.
class CalendarLinkedEvents final : public LinkedCalendarEvents
{
public:
    CalendarLinkedEvents(const CalendarStore &calendars, const CompanyDomains &companyDomains);

    std::optional<Linked> find(const QString &userId, const QString &companyId,
                               const QString &eventId) const override;

private:
    const CalendarStore &m_calendars;
    const CompanyDomains &m_companyDomains;
};
