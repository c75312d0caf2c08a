/*
 * Looks up one stored calendar event of a user and company, and returns its wire JSON with the
 * attendee domains outside the company's own.
 */
#include "calendar/calendar_linked_events.h"

#include "accounts/company_domains.h"
#include "calendar/calendar_store.h"

CalendarLinkedEvents::CalendarLinkedEvents(const CalendarStore &calendars, const CompanyDomains &companyDomains)
    : m_calendars(calendars)
    , m_companyDomains(companyDomains)
{
}

std::optional<LinkedCalendarEvents::Linked> CalendarLinkedEvents::find(const QString &userId, const QString &companyId,
                                                                       const QString &eventId) const
{
    const auto event = m_calendars.event(userId, companyId, eventId);
    if (!event)
        return std::nullopt;
    // The same list sets is_external_meeting and becomes the customer domains, so an event is
    // external exactly when the list is non-empty.
    const QStringList customerDomains = event->externalDomains(m_companyDomains.of(companyId));
    return Linked{event->toJson(!customerDomains.isEmpty()), customerDomains};
}
