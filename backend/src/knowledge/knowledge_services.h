#pragma once

#include "knowledge/answer_log_store.h"
#include "knowledge/instant_answer_endpoints.h"
#include "knowledge/knowledge_endpoints.h"
#include "knowledge/knowledge_indexer.h"
#include "knowledge/knowledge_search.h"
#include "knowledge/knowledge_store.h"
#include "knowledge/pending_uploads.h"
#include "knowledge/upload_quota.h"

#include <QJsonValue>

class Authenticator;
class Clock;
class Database;
class Router;
class SearchUpkeep;
class UserDirectory;

// Everything of the knowledge base and the instant answers, built together: the item store,
// the search index, the indexer, the answer log, and their endpoints. Other parts
// of the backend search the company's knowledge through search().
class KnowledgeServices {
public:
    KnowledgeServices(const Database &database, BackgroundWriter &writer, SearchUpkeep &searchUpkeep,
                      const Authenticator &authenticator, const Clock &clock,
                      const DocumentReader::Budget &documentReading, FetchTargets fetchTargets, qint64 uploadQuotaBytes,
                      qint64 freeDiskBytes, std::shared_ptr<BodyBudget> bodies);

    void addRoutes(Router &router) const;
    // The demo companies' knowledge items (for a new database).
    void seed(const UserDirectory &users, const Clock &clock);
    // The demo knowledge items of a new demo workspace; uploader is the user record shown as
    // the creator of the items a user would have uploaded.
    void seedDemoCompany(const QString &companyId, const QJsonValue &uploader, qint64 nowMs);

    const KnowledgeSearch &search() const { return m_search; }
    const KnowledgeStore &store() const { return m_store; }
    KnowledgeIndexer &indexer() { return m_indexer; }

private:
    const Database &m_database;
    KnowledgeStore m_store;
    KnowledgeSearch m_search;
    PendingUploads m_uploads;
    UploadQuota m_quota;
    AnswerLogStore m_answerLog;
    KnowledgeIndexer m_indexer;
    KnowledgeEndpoints m_knowledgeEndpoints;
    InstantAnswerEndpoints m_answerEndpoints;
};
