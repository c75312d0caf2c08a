#pragma once

#include <span>

// The tables of knowledge items, of the text search over them and over meeting notes, and of
// the instant-answer log: one upgrade step of the database's schema.
class KnowledgeSchema {
public:
    static std::span<const char *const> statements();
    // Uploads kept inside the database until indexed (older builds), and what became of an
    // item's text.
    static std::span<const char *const> indexing();
    // Passages that a search does not see yet (or any more), so that a large text is written and
    // removed a batch at a time; changing only that re-indexes nothing.
    static std::span<const char *const> hiddenPassages();
    // Uploads waiting as files, and the size of each item's uploaded file.
    static std::span<const char *const> uploadFiles();
    // Passages that outlive what they come from until they are removed behind the request.
    static std::span<const char *const> passagesRemovedBehind();
    // The company of each passage in the text index, to match within one company.
    static std::span<const char *const> searchByCompany();
};
