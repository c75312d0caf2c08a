#pragma once

class Database;

// The tables of the calendar, meeting preparation and onboarding: created when missing each
// time the backend starts, so a database made before they existed gains them too.
class CalendarPrepSchema
{
public:
    // Returns whether the tables were missing, that is whether their demo data is still to be seeded.
    static bool create(const Database &database);
};
