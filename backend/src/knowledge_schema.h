#pragma once

class Database;

// The tables of knowledge items, of the text search over them and over meeting notes, and of
// the instant-answer log. Created with the rest of a new database.
class KnowledgeSchema {
public:
    static void create(const Database &database);
};
