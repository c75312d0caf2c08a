#pragma once

#include <span>

// The table of the speech-to-text service's temporary keys: one upgrade step of the database's
// schema.
class TranscriptionKeySchema
{
public:
    static std::span<const char *const> statements();
};
