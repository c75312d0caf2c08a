#pragma once

#include "documents/knowledge_content.h"
#include "http/reply.h"
#include "knowledge/waiting_checks.h"
#include "wire/multipart_form.h"

#include <QHttpServerResponse>

#include <functional>
#include <memory>

class Authenticator;
class Clock;
class Database;
class KnowledgeForm;
class KnowledgeIndexer;
class KnowledgeStore;
class Router;
class SearchUpkeep;
class UploadQuota;

// The company's knowledge base: items listed page by page, added and changed as multipart
// uploads (a file or a web address), deleted. Answers at once, but for an uploaded PDF file,
// whose reply waits until a child reader has found that it opens (other requests are answered
// meanwhile); the text of a new file or address is indexed in the background, and the passages
// of a deleted item are removed there. A company keeps its uploaded files within its quota.
// Errors of an upload carry their reason as the text "detail", which the app shows.
class KnowledgeEndpoints {
public:
    static constexpr qint64 kDefaultLimit = 100;
    static constexpr qint64 kMaximumLimit = 500;
    static constexpr qsizetype kMaximumNameLength = 200;
    static constexpr qsizetype kMaximumDescriptionLength = 10'000;

    KnowledgeEndpoints(const Database &database, const KnowledgeStore &store, const UploadQuota &quota,
                       KnowledgeIndexer &indexer, SearchUpkeep &searchUpkeep, const Authenticator &authenticator,
                       const Clock &clock, std::shared_ptr<BodyBudget> bodies);

    void addRoutes(Router &router) const;

private:
    // The uploaded file of a form, and its kind.
    struct Upload
    {
        std::shared_ptr<const KnowledgeForm> form; // holds the file's bytes
        const MultipartForm::Part *file = nullptr;
        KnowledgeContent::Kind kind = KnowledgeContent::Kind::PlainText;
    };
    // Stores what the request asks for and makes its reply.
    using Store = std::function<QHttpServerResponse()>;

    QHttpServerResponse list(const QHttpServerRequest &request) const;
    Reply create(const QHttpServerRequest &request) const;
    Reply update(const QHttpServerRequest &request, const QString &itemId) const;
    QHttpServerResponse remove(const QHttpServerRequest &request, const QString &itemId) const;
    // The reply of store, made at once; for a PDF file, once the file is found to open (in a
    // transaction of its own then), else a 422 saying why it does not. A PDF file counts against
    // the company's quota (in place of the replaced item's file) with its others waiting, before
    // it waits.
    Reply afterCheck(const QString &companyId, const std::optional<Upload> &upload, const QString &replacedItemId,
                     Store store) const;
    // Records the size of the item's new file (which the company's quota allowed), keeps the
    // file and queues its reading.
    void keepFile(const QString &itemId, qint64 version, const Upload &upload) const;

    const Database &m_database;
    const KnowledgeStore &m_store;
    const UploadQuota &m_quota;
    KnowledgeIndexer &m_indexer;
    SearchUpkeep &m_searchUpkeep;
    const Authenticator &m_authenticator;
    const Clock &m_clock;
    WaitingChecks m_waitingChecks;
};
