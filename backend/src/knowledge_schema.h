#pragma once

#include <span>

// The tables of knowledge items, of the text search over them and over meeting notes, and of
// the instant-answer log: one upgrade step of the database's schema.
class KnowledgeSchema {
public:
    static std::span<const char *const> statements();
};
