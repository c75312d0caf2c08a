#pragma once

class CalendarStore;
class Clock;
class Database;
class MeetingStore;
class UserDirectory;

// The demo data of a new database: a company on a business plan with an admin and a plain
// user, an enterprise company with its admin, and recorded sales meetings with transcripts,
// notes and knowledge analysis, dated shortly before the time of seeding, with the admin's
// longer meeting history besides. The calendar events of the recorded meetings are kept in
// their owner's calendar.
class DemoSeed
{
public:
    static void populate(const Database &database, const UserDirectory &users, const MeetingStore &meetings,
                         const CalendarStore &calendars, const Clock &clock);
};
