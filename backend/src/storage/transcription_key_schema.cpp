#include "storage/transcription_key_schema.h"

namespace {

// "IF NOT EXISTS": builds before this step was one of the schema's made the table at every
// start, so files of older versions may hold it already.
const char *const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS transcription_keys ("
    " key_hash TEXT PRIMARY KEY,"
    " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
    " expires_at INTEGER NOT NULL)",
};

} // namespace

std::span<const char *const> TranscriptionKeySchema::statements()
{
    return kSchema;
}
