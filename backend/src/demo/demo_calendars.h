#pragma once

#include <QtGlobal>

class CalendarStore;
class Clock;
class CompanyDomains;
class QString;
class UserDirectory;

// Hands out demo calendars and lays them out again around the current day.
class DemoCalendars
{
public:
    // leadMs: how long after the moment of laying out the "starting soon" meeting begins.
    DemoCalendars(const CalendarStore &calendars, const UserDirectory &users, const CompanyDomains &domains,
                  const Clock &clock, qint64 leadMs);

    // Gives the user a demo calendar in the company, whose own domains then include the demo
    // colleagues' domain.
    void give(const QString &userId, const QString &companyId) const;
    // Lays every demo calendar out again around now; events added by hand stay as they are.
    void layOutAgain() const;

private:
    void layOut(const QString &userId, const QString &companyId) const;

    const CalendarStore &m_calendars;
    const UserDirectory &m_users;
    const CompanyDomains &m_domains;
    const Clock &m_clock;
    qint64 m_leadMs;
};
