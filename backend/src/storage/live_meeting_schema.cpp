#include "storage/live_meeting_schema.h"

namespace {

// "IF NOT EXISTS": builds before this step was one of the schema's made the table at every
// start, so files of older versions may hold it already.
const char *const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS live_meetings ("
    " meeting_id TEXT PRIMARY KEY REFERENCES meetings(id) ON DELETE CASCADE,"
    " state TEXT NOT NULL,"
    " process_due_at INTEGER)",
    "CREATE INDEX IF NOT EXISTS live_meetings_by_due ON live_meetings(state, process_due_at)",
};

} // namespace

std::span<const char *const> LiveMeetingSchema::statements()
{
    return kSchema;
}
