#pragma once

class Clock;
class Database;
class MeetingStore;
class UserDirectory;

// The demo data of a new database: a company on a business plan with an admin and a plain
// user, an enterprise company with its admin, and recorded sales meetings with transcripts,
// notes and knowledge analysis, dated shortly before the time of seeding, with the admin's
// longer meeting history besides.
class DemoSeed
{
public:
    static void populate(const Database &database, const UserDirectory &users, const MeetingStore &meetings,
                         const Clock &clock);
};
