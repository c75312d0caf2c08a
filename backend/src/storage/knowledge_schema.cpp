#include "storage/knowledge_schema.h"

namespace {

const char *const kStatements[] = {
    // created_by and last_modified_by hold the text "platform" or the creator's user record as
    // JSON, as it was when the item was made or changed. file_name is the uploaded file's name,
    // kept as data only. content_version counts the contents an item has had, so indexing that
    // finishes after a newer upload or address is dropped.
    "CREATE TABLE knowledge_items ("
    " id TEXT PRIMARY KEY,"
    " company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,"
    " name TEXT NOT NULL,"
    " description TEXT,"
    " category_name TEXT,"
    " type TEXT NOT NULL,"
    " knowledge_source TEXT NOT NULL,"
    " created_by TEXT NOT NULL,"
    " created_at INTEGER NOT NULL,"
    " last_modified_by TEXT,"
    " last_modified_at INTEGER,"
    " file_name TEXT,"
    " base_url TEXT,"
    " discover_sub_urls INTEGER NOT NULL,"
    " sub_urls TEXT,"
    " content_version INTEGER NOT NULL DEFAULT 1)",
    "CREATE INDEX knowledge_items_by_company ON knowledge_items(company_id, created_at)",

    // The searchable passages: pieces of a knowledge item's text or of a meeting's notes, with
    // the name of what they come from (the item's name, the meeting's title).
    "CREATE TABLE search_passages ("
    " id INTEGER PRIMARY KEY,"
    " company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,"
    " knowledge_item_id TEXT REFERENCES knowledge_items(id) ON DELETE CASCADE,"
    " meeting_id TEXT REFERENCES meetings(id) ON DELETE CASCADE,"
    " position INTEGER NOT NULL,"
    " source TEXT NOT NULL,"
    " section TEXT NOT NULL,"
    " body TEXT NOT NULL,"
    " CHECK ((knowledge_item_id IS NULL) <> (meeting_id IS NULL)))",
    "CREATE INDEX search_passages_by_item ON search_passages(knowledge_item_id)",
    "CREATE INDEX search_passages_by_meeting ON search_passages(meeting_id)",

    // The full-text index over the passages, kept in step by triggers (also when a cascade
    // removes passages or an item is renamed).
    "CREATE VIRTUAL TABLE search_index USING fts5(source, section, body, content='search_passages',"
    " content_rowid='id', tokenize='porter unicode61 remove_diacritics 2')",
    "CREATE TRIGGER search_passages_added AFTER INSERT ON search_passages BEGIN"
    " INSERT INTO search_index(rowid, source, section, body) VALUES (new.id, new.source, new.section, new.body); END",
    "CREATE TRIGGER search_passages_removed AFTER DELETE ON search_passages BEGIN"
    " INSERT INTO search_index(search_index, rowid, source, section, body)"
    " VALUES ('delete', old.id, old.source, old.section, old.body); END",
    "CREATE TRIGGER search_passages_changed AFTER UPDATE ON search_passages BEGIN"
    " INSERT INTO search_index(search_index, rowid, source, section, body)"
    " VALUES ('delete', old.id, old.source, old.section, old.body);"
    " INSERT INTO search_index(rowid, source, section, body) VALUES (new.id, new.source, new.section, new.body); END",
    "CREATE TRIGGER knowledge_items_renamed AFTER UPDATE OF name ON knowledge_items"
    " WHEN new.name IS NOT old.name BEGIN"
    " UPDATE search_passages SET source = new.name WHERE knowledge_item_id = new.id; END",

    // Meetings whose notes are not indexed as they now read: whoever writes a meeting, the
    // search brings its passages up to date before it answers.
    "CREATE TABLE search_stale_meetings ("
    " meeting_id TEXT PRIMARY KEY REFERENCES meetings(id) ON DELETE CASCADE)",
    "CREATE TRIGGER meetings_added_to_search AFTER INSERT ON meetings BEGIN"
    " INSERT OR IGNORE INTO search_stale_meetings(meeting_id) VALUES (new.id); END",
    "CREATE TRIGGER meetings_changed_for_search AFTER UPDATE OF notes, title ON meetings"
    " WHEN new.notes IS NOT old.notes OR new.title IS NOT old.title BEGIN"
    " INSERT OR IGNORE INTO search_stale_meetings(meeting_id) VALUES (new.id); END",
    // The meetings a file had before it gained the search.
    "INSERT INTO search_stale_meetings(meeting_id) SELECT id FROM meetings",

    // One row per answered instant-answer question: who asked and when, never what.
    "CREATE TABLE answer_log ("
    " id INTEGER PRIMARY KEY,"
    " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
    " company_id TEXT,"
    " request_id TEXT,"
    " asked_at INTEGER NOT NULL,"
    " UNIQUE (user_id, request_id))",
    "CREATE INDEX answer_log_by_user ON answer_log(user_id, asked_at)",
};

const char *const kHiddenPassages[] = {
    "ALTER TABLE search_passages ADD COLUMN hidden INTEGER NOT NULL DEFAULT 0",
    "DROP TRIGGER search_passages_changed",
    "CREATE TRIGGER search_passages_changed AFTER UPDATE OF source, section, body ON search_passages BEGIN"
    " INSERT INTO search_index(search_index, rowid, source, section, body)"
    " VALUES ('delete', old.id, old.source, old.section, old.body);"
    " INSERT INTO search_index(rowid, source, section, body) VALUES (new.id, new.source, new.section, new.body); END",
    "CREATE INDEX search_passages_hidden ON search_passages(hidden) WHERE hidden = 1",
};

const char *const kPassagesRemovedBehind[] = {
    // The passages no longer go with what they come from: removing a large item, a meeting or a
    // company leaves its passages to be removed behind the request, a batch at a time. A search
    // shows only passages whose item or meeting is there.
    "CREATE TEMPORARY TABLE search_passages_kept AS SELECT * FROM search_passages",
    "DROP TABLE search_passages",
    "CREATE TABLE search_passages ("
    " id INTEGER PRIMARY KEY,"
    " company_id TEXT NOT NULL,"
    " knowledge_item_id TEXT,"
    " meeting_id TEXT,"
    " position INTEGER NOT NULL,"
    " source TEXT NOT NULL,"
    " section TEXT NOT NULL,"
    " body TEXT NOT NULL,"
    " hidden INTEGER NOT NULL DEFAULT 0,"
    " CHECK ((knowledge_item_id IS NULL) <> (meeting_id IS NULL)))",
    // The text index holds these rows already: they go back before its triggers do.
    "INSERT INTO search_passages (id, company_id, knowledge_item_id, meeting_id, position, source, section, body,"
    " hidden) SELECT id, company_id, knowledge_item_id, meeting_id, position, source, section, body, hidden"
    " FROM search_passages_kept",
    "DROP TABLE search_passages_kept",
    "CREATE INDEX search_passages_by_item ON search_passages(knowledge_item_id)",
    "CREATE INDEX search_passages_by_meeting ON search_passages(meeting_id)",
    "CREATE INDEX search_passages_hidden ON search_passages(hidden) WHERE hidden = 1",
    "CREATE TRIGGER search_passages_added AFTER INSERT ON search_passages BEGIN"
    " INSERT INTO search_index(rowid, source, section, body) VALUES (new.id, new.source, new.section, new.body); END",
    "CREATE TRIGGER search_passages_removed AFTER DELETE ON search_passages BEGIN"
    " INSERT INTO search_index(search_index, rowid, source, section, body)"
    " VALUES ('delete', old.id, old.source, old.section, old.body); END",
    "CREATE TRIGGER search_passages_changed AFTER UPDATE OF source, section, body ON search_passages BEGIN"
    " INSERT INTO search_index(search_index, rowid, source, section, body)"
    " VALUES ('delete', old.id, old.source, old.section, old.body);"
    " INSERT INTO search_index(rowid, source, section, body) VALUES (new.id, new.source, new.section, new.body); END",

    // What was removed and still has passages (also when a cascade removes it).
    "CREATE TABLE search_removed_sources ("
    " id INTEGER PRIMARY KEY,"
    " knowledge_item_id TEXT,"
    " meeting_id TEXT)",
    "CREATE TRIGGER knowledge_items_removed_from_search AFTER DELETE ON knowledge_items BEGIN"
    " INSERT INTO search_removed_sources(knowledge_item_id) VALUES (old.id); END",
    "CREATE TRIGGER meetings_removed_from_search AFTER DELETE ON meetings BEGIN"
    " INSERT INTO search_removed_sources(meeting_id) VALUES (old.id); END",
};

const char *const kSearchByCompany[] = {
    // The index also holds each passage's company, so that a search matches within one company
    // only instead of finding every company's passages and dropping the others'.
    "DROP TRIGGER search_passages_added",
    "DROP TRIGGER search_passages_removed",
    "DROP TRIGGER search_passages_changed",
    "DROP TABLE search_index",
    "CREATE VIRTUAL TABLE search_index USING fts5(source, section, body, company_id, content='search_passages',"
    " content_rowid='id', tokenize='porter unicode61 remove_diacritics 2')",
    "INSERT INTO search_index(search_index) VALUES ('rebuild')",
    "CREATE TRIGGER search_passages_added AFTER INSERT ON search_passages BEGIN"
    " INSERT INTO search_index(rowid, source, section, body, company_id)"
    " VALUES (new.id, new.source, new.section, new.body, new.company_id); END",
    "CREATE TRIGGER search_passages_removed AFTER DELETE ON search_passages BEGIN"
    " INSERT INTO search_index(search_index, rowid, source, section, body, company_id)"
    " VALUES ('delete', old.id, old.source, old.section, old.body, old.company_id); END",
    "CREATE TRIGGER search_passages_changed AFTER UPDATE OF source, section, body, company_id ON search_passages BEGIN"
    " INSERT INTO search_index(search_index, rowid, source, section, body, company_id)"
    " VALUES ('delete', old.id, old.source, old.section, old.body, old.company_id);"
    " INSERT INTO search_index(rowid, source, section, body, company_id)"
    " VALUES (new.id, new.source, new.section, new.body, new.company_id); END",
};

const char *const kIndexing[] = {
    // What became of an item's text: "pending" until indexed, "indexed", "cut" when caps left
    // text out, "refused" when it could not be read within its budget, "failed" when it held no
    // text (indexing_note says why).
    "ALTER TABLE knowledge_items ADD COLUMN indexing_status TEXT NOT NULL DEFAULT 'indexed'",
    "ALTER TABLE knowledge_items ADD COLUMN indexing_note TEXT",
    // Uploads kept inside the database by older builds; PendingUploads moves them to files at start.
    "CREATE TABLE knowledge_uploads ("
    " item_id TEXT PRIMARY KEY REFERENCES knowledge_items(id) ON DELETE CASCADE,"
    " content_version INTEGER NOT NULL,"
    " kind INTEGER NOT NULL,"
    " bytes BLOB NOT NULL)",
};

const char *const kUploadFiles[] = {
    "CREATE TABLE knowledge_upload_files ("
    " item_id TEXT PRIMARY KEY REFERENCES knowledge_items(id) ON DELETE CASCADE,"
    " content_version INTEGER NOT NULL,"
    " kind INTEGER NOT NULL)",
    // The size of a file item's file, read or waiting: what counts against the company's quota.
    // Files read before it was recorded count nothing.
    "ALTER TABLE knowledge_items ADD COLUMN file_bytes INTEGER NOT NULL DEFAULT 0",
    "UPDATE knowledge_items SET file_bytes = (SELECT length(bytes) FROM knowledge_uploads"
    " WHERE item_id = knowledge_items.id) WHERE id IN (SELECT item_id FROM knowledge_uploads)",
};

} // namespace

std::span<const char *const> KnowledgeSchema::statements()
{
    return kStatements;
}

std::span<const char *const> KnowledgeSchema::hiddenPassages()
{
    return kHiddenPassages;
}

std::span<const char *const> KnowledgeSchema::passagesRemovedBehind()
{
    return kPassagesRemovedBehind;
}

std::span<const char *const> KnowledgeSchema::searchByCompany()
{
    return kSearchByCompany;
}

std::span<const char *const> KnowledgeSchema::indexing()
{
    return kIndexing;
}

std::span<const char *const> KnowledgeSchema::uploadFiles()
{
    return kUploadFiles;
}
