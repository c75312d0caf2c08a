#pragma once

class CalendarStore;
class CompanyDomains;
class Database;
class DemoCalendars;
class UserDirectory;

// The calendar side of the demo accounts: the demo companies' registered domains, demo
// calendars for the Northwind users, and no calendar access for Dana Reed.
class CalendarDemoSeed
{
public:
    static void populate(const Database &database, const UserDirectory &users, const CompanyDomains &domains,
                         const CalendarStore &calendars, const DemoCalendars &demoCalendars);
};
