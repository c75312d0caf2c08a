#include "storage/calendar_prep_schema.h"

namespace {

// "IF NOT EXISTS": builds before this step was one of the schema's made these tables at every
// start, so files of older versions may hold them already.
const char *const kSchema[] = {
    // A company's web domains. A registered domain belongs to one company only; a demo
    // workspace also counts the demo colleagues' domain as its own, without registering it.
    "CREATE TABLE IF NOT EXISTS company_domains ("
    " company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,"
    " domain TEXT NOT NULL COLLATE NOCASE,"
    " registered INTEGER NOT NULL,"
    " PRIMARY KEY (company_id, domain))",
    "CREATE UNIQUE INDEX IF NOT EXISTS registered_domains ON company_domains(domain) WHERE registered = 1",

    // Users whose calendar the backend may not read. Everyone else with a company may.
    "CREATE TABLE IF NOT EXISTS calendar_access_denied ("
    " user_id TEXT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE)",

    // Users who get the demo calendar, laid out again around the current day at every start,
    // as long as they stay in the company they got it in.
    "CREATE TABLE IF NOT EXISTS demo_calendars ("
    " user_id TEXT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,"
    " company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE)",

    "CREATE TABLE IF NOT EXISTS calendar_events ("
    " id TEXT PRIMARY KEY,"
    " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
    " company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,"
    " title TEXT NOT NULL,"
    " description TEXT,"
    " start_at INTEGER NOT NULL,"
    " end_at INTEGER NOT NULL,"
    " meeting_url TEXT,"
    " meeting_id TEXT,"
    " application TEXT NOT NULL,"
    " join_href TEXT,"
    " attendees TEXT NOT NULL,"
    " is_demo INTEGER NOT NULL)",
    "CREATE INDEX IF NOT EXISTS calendar_events_by_user ON calendar_events(user_id, start_at)",

    // One preparation per user and calendar event; research stays null until it is generated.
    "CREATE TABLE IF NOT EXISTS meeting_preps ("
    " id TEXT PRIMARY KEY,"
    " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
    " company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,"
    " calendar_event_id TEXT NOT NULL,"
    " research TEXT,"
    " UNIQUE (user_id, calendar_event_id))",

    "CREATE TABLE IF NOT EXISTS feature_usage_pings ("
    " id INTEGER PRIMARY KEY,"
    " feature TEXT NOT NULL,"
    " additional_data TEXT,"
    " received_at INTEGER NOT NULL)",
};

} // namespace

std::span<const char *const> CalendarPrepSchema::statements()
{
    return kSchema;
}
