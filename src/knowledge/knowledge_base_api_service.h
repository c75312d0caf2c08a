#pragma once

#include "api/base_api_service.h"
#include "knowledge/create_knowledge_item_request.h"
#include "knowledge/knowledge_item.h"
#include "knowledge/update_knowledge_item_request.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QUuid>

#include <chrono>

class Delay;

// The backend client of the knowledge base.
//
// The list goes through the request core like every read (APIError for every failure, the one
// renewal and retry after a 401). Create, update and delete build their own requests: a 60-second
// time-out, "Authorization" when there is a value (sent without it otherwise) and, for create and
// update, a multipart body (MultipartFormBody) whose file is read while it is sent
// (MultipartFileStream; a file that cannot be opened is an UnderlyingError "Failed to read file: "
// before anything is sent); they expect one exact status each, never renew
// tokens and never retry:
//   create, update: 200 and the item; another status is validationError with the body's text
//                   "detail", or clientError(status, "Failed to create/update knowledge item").
//   delete:         204; another status is clientError(status, "Failed to delete knowledge item").
// A transport failure reaches the caller as NetworkFailure and a 200 body that is not an item as
// DecodingError, neither wrapped in an APIError.
//
// Mends: names go into the multipart headers escaped (MultipartFormBody). Given a delay, a create
// or update that the backend answers 503 (busy: its room for uploads is taken) is sent again after
// 1, 2 and 4 seconds; a fourth 503 is the operation's error like any other status.
class KnowledgeBaseAPIService : public BaseAPIService
{
public:
    static constexpr int kBusyRetries = 3;
    static constexpr std::chrono::milliseconds kFirstBusyWait{1000};

    // The delay (not owned, outliving the client) paces the retries; without one there are none.
    KnowledgeBaseAPIService(QNetworkAccessManager &network, QString baseURL, Delay *busyDelay = nullptr);

    // GET "/knowledge-base?limit=<limit>&offset=<offset>"
    virtual QCoro::Task<QList<KnowledgeItem>> fetchKnowledgeItems(int limit, int offset);
    // POST "/knowledge-base"
    virtual QCoro::Task<KnowledgeItem> createKnowledgeItem(CreateKnowledgeItemRequest request);
    // PUT "/knowledge-base/<item id>"
    virtual QCoro::Task<KnowledgeItem> updateKnowledgeItem(UpdateKnowledgeItemRequest request);
    // DELETE "/knowledge-base/<item id>"
    virtual QCoro::Task<void> deleteKnowledgeItem(QUuid id);

private:
    // Sends a create or update, again after a 503 while retries are left.
    QCoro::Task<HttpReply> transferUpload(APIRequest request);
    // A request of create, update or delete; throws invalidURL before anything is sent.
    APIRequest ownRequest(const QByteArray &method, const QString &path);
    static QString itemPath(const QUuid &id);
    // The item of a 200 reply; the error of any other status.
    static KnowledgeItem itemFromReply(const HttpReply &reply, const QString &failureText);

    Delay *m_busyDelay;
};
