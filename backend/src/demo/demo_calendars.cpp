/*
 * Gives users a demo calendar and lays the existing ones out again. give first makes the company
 * count the demo colleagues' domain as its own. layOutAgain walks the owners the calendar store
 * lists. Both end in layOut, which replaces the user's demo events with a fresh DemoCalendar
 * layout around the clock's now.
 */
#include "demo/demo_calendars.h"

#include "accounts/company_domains.h"
#include "accounts/user_directory.h"
#include "calendar/calendar_store.h"
#include "clock.h"
#include "demo/demo_calendar.h"

DemoCalendars::DemoCalendars(const CalendarStore &calendars, const UserDirectory &users,
                             const CompanyDomains &domains, const Clock &clock, qint64 leadMs)
    : m_calendars(calendars)
    , m_users(users)
    , m_domains(domains)
    , m_clock(clock)
    , m_leadMs(leadMs)
{
}

void DemoCalendars::give(const QString &userId, const QString &companyId) const
{
    // Checking first keeps a repeated give from adding the domain again.
    if (!m_domains.of(companyId).contains(DemoCalendar::kColleagueDomain))
        m_domains.add(companyId, DemoCalendar::kColleagueDomain, false);
    layOut(userId, companyId);
}

void DemoCalendars::layOutAgain() const
{
    const QList<CalendarStore::DemoCalendarOwner> owners = m_calendars.demoCalendarOwners();
    for (const CalendarStore::DemoCalendarOwner &owner : owners)
        layOut(owner.userId, owner.companyId);
}

void DemoCalendars::layOut(const QString &userId, const QString &companyId) const
{
    // An unknown user yields an empty object, so the email is empty and the name is absent; with
    // first name "Alex" and no last name the trimmed name is "Alex".
    const QJsonObject user = m_users.user(userId).value_or(QJsonObject());
    const QString name = (user.value(QLatin1String("first_name")).toString() + QLatin1Char(' ') +
                          user.value(QLatin1String("last_name")).toString())
                             .trimmed();
    const DemoCalendar::Owner owner{userId, user.value(QLatin1String("email")).toString(),
                                    name.isEmpty() ? std::nullopt : std::optional<QString>(name)};
    m_calendars.replaceDemoEvents(userId, companyId,
                                  DemoCalendar::layOut(owner, m_clock.now().toMSecsSinceEpoch(), m_leadMs));
}
