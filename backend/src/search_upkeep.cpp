/*
 * Coalesces requests to bring the knowledge search index up to date into a single background
 * write, started on a later turn of the event loop.
 */
#include "search_upkeep.h"

#include "background_writer.h"
#include "database.h"
#include "knowledge_search.h"

#include <QTimer>

SearchUpkeep::SearchUpkeep(BackgroundWriter &writer, QObject *parent)
    : QObject(parent)
    , m_writer(writer)
{
}

void SearchUpkeep::request()
{
    // While a start is already queued, further requests add nothing.
    if (m_queued)
        return;
    m_queued = true;
    // The asking request's transaction commits before the event loop is back.
    QTimer::singleShot(0, this, &SearchUpkeep::start);
}

void SearchUpkeep::start()
{
    m_writer.run(
        [](const Database &) -> BackgroundWriter::Write {
            return [](const Database &writing) { KnowledgeSearch(writing).bringUpToDate(); };
        },
        this, [](bool) {});
    // The flag is cleared once the job is handed over, so a request that arrives after this queues
    // a fresh run.
    m_queued = false;
}
