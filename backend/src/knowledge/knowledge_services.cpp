/*
 * Builds the knowledge base's store, search, upload tracking, quota, answer log, indexer and
 * endpoints over one database, then exposes their routes and the demo seeding.
 */
#include "knowledge/knowledge_services.h"

#include "knowledge/knowledge_seed.h"
#include "storage/database.h"

// Members are built in declaration order. That puts the store, search and pending uploads before
// the indexer that receives them, and the quota and indexer before the knowledge endpoints.
KnowledgeServices::KnowledgeServices(const Database &database, BackgroundWriter &writer, SearchUpkeep &searchUpkeep,
                                     const Authenticator &authenticator, const Clock &clock,
                                     const DocumentReader::Budget &documentReading, FetchTargets fetchTargets,
                                     qint64 uploadQuotaBytes, qint64 freeDiskBytes, std::shared_ptr<BodyBudget> bodies)
    : m_database(database)
    , m_store(database)
    , m_search(database)
    , m_uploads(database, freeDiskBytes)
    , m_quota(database, uploadQuotaBytes)
    , m_answerLog(database)
    , m_indexer(m_store, m_search, m_uploads, writer, documentReading, fetchTargets)
    , m_knowledgeEndpoints(database, m_store, m_quota, m_indexer, searchUpkeep, authenticator, clock,
                           std::move(bodies))
    , m_answerEndpoints(m_answerLog, authenticator, clock)
{
}

void KnowledgeServices::addRoutes(Router &router) const
{
    m_knowledgeEndpoints.addRoutes(router);
    m_answerEndpoints.addRoutes(router);
}

void KnowledgeServices::seed(const UserDirectory &users, const Clock &clock)
{
    // populate and the meeting-note refresh run in one transaction that commits only after both.
    // seedDemoCompany opens no transaction of its own.
    Database::Transaction transaction(m_database);
    KnowledgeSeed::populate(users, m_store, m_indexer, clock);
    m_search.refreshMeetingNotes();
    transaction.commit();
}

void KnowledgeServices::seedDemoCompany(const QString &companyId, const QJsonValue &uploader, qint64 nowMs)
{
    KnowledgeSeed::addNorthwindItems(m_store, m_indexer, companyId, uploader, nowMs);
}
