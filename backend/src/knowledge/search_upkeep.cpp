#include "knowledge/search_upkeep.h"

#include "knowledge/knowledge_search.h"
#include "storage/background_writer.h"
#include "storage/database.h"

#include <QTimer>

#include <atomic>
#include <memory>

SearchUpkeep::SearchUpkeep(BackgroundWriter &writer, QObject *parent)
    : QObject(parent)
    , m_writer(writer)
{
}

void SearchUpkeep::request()
{
    if (m_queued)
        return;
    m_queued = true;
    // The asking request's transaction commits before the event loop is back.
    QTimer::singleShot(0, this, &SearchUpkeep::start);
}

// A step at a time, each a job of its own: the others' jobs queued meanwhile run between steps.
void SearchUpkeep::start()
{
    auto done = std::make_shared<std::atomic_bool>(true);
    m_writer.run(
        [done](const Database &) -> BackgroundWriter::Write {
            return [done](const Database &writing) { *done = KnowledgeSearch(writing).bringUpToDateStep(); };
        },
        this,
        [this, done](bool) {
            if (!*done)
                request();
        });
    m_queued = false;
}
