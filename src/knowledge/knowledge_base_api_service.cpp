/*
 * Sends the knowledge-base requests. The list goes through the inherited get. Create and update
 * build a multipart body from the request's fields and attach it either as bytes or as a stream
 * that reads the file during sending. They send it through transferUpload, then turn the reply
 * into an item or an error with itemFromReply. Delete builds its own request and checks for 204.
 */
#include "knowledge/knowledge_base_api_service.h"

#include "api/json_writer.h"
#include "core/back_off.h"
#include "core/diagnostics.h"
#include "knowledge/multipart_file_stream.h"
#include "knowledge/multipart_form_body.h"

#include <QUrl>

namespace {

// Appended to the base URL by ownRequest; item paths add "/<id>".
const QString kCollectionPath = QStringLiteral("/knowledge-base");

// The error body of a refused create or update.
struct ErrorResponse
{
    QString detail;

    // Maps the JSON key "detail" to the field for JsonReader's decode.
    static constexpr auto jsonFields() { return std::tuple{jsonField("detail", &ErrorResponse::detail)}; }
};

QString booleanText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// An absent value leaves the field out of the form entirely, rather than sending it empty.
void addTextIfPresent(MultipartFormBody &body, const QString &name, const std::optional<QString> &value)
{
    if (value)
        body.addText(name, *value);
}

// The body, its file part last when the file is named: then the file is read while the request
// is sent, never whole.
void attachMultipart(APIRequest &request, const MultipartFormBody &body, const std::optional<QString> &filePath,
                     const std::optional<QString> &fileName)
{
    request.request.setRawHeader(QByteArrayLiteral("Content-Type"), body.contentType());
    // Without both a path and a name there is no file part, so the whole body is finished in
    // memory.
    if (!filePath || !fileName) {
        request.body = body.finished();
        return;
    }
    // Splits the encoded form into the bytes before the file's content and the bytes after it; the
    // stream sends head, file content and tail in that order.
    auto [head, tail] = body.aroundFile(QStringLiteral("file"), *fileName);
    auto stream = std::make_shared<MultipartFileStream>(std::move(head), *filePath, std::move(tail));
    // Opening here makes an unreadable file fail before any request goes out.
    if (!stream->open(QIODevice::ReadOnly))
        throw UnderlyingError(QStringLiteral("Failed to read file: ") + stream->errorString());
    request.stream = std::move(stream);
}

} // namespace

KnowledgeBaseAPIService::KnowledgeBaseAPIService(QNetworkAccessManager &network, QString baseURL, Delay *busyDelay)
    : BaseAPIService(network, std::move(baseURL))
    , m_busyDelay(busyDelay)
{
}

QCoro::Task<KnowledgeBaseAPIService::HttpReply> KnowledgeBaseAPIService::transferUpload(APIRequest request)
{
    // With no delay there is exactly one attempt.
    if (!m_busyDelay)
        co_return co_await transfer(std::move(request));
    BackOff backOff(*m_busyDelay, kBusyRetries, kFirstBusyWait);
    for (;;) {
        // The request is not moved here, so it remains available for the next attempt.
        HttpReply reply = co_await transfer(request);
        // Any status other than 503, or a 503 once the retries are used up, is returned as it is.
        if (reply.status != 503 || !backOff.canRetry())
            co_return reply;
        // The wait is printed in whole seconds: 2000 ms prints 2.
        Diagnostics::print(QStringLiteral("⚠️ Knowledge upload: the backend is busy (503), trying again in %1 s")
                               .arg(backOff.nextWait().count() / 1000));
        co_await backOff.wait();
    }
}

QString KnowledgeBaseAPIService::itemPath(const QUuid &id)
{
    return kCollectionPath + QLatin1Char('/') + JsonWriting::uuidText(id);
}

APIRequest KnowledgeBaseAPIService::ownRequest(const QByteArray &method, const QString &path)
{
    // StrictMode rejects a malformed path, which throws invalidURL before anything is sent.
    const QUrl url(baseURL() + path, QUrl::StrictMode);
    if (!url.isValid())
        throw APIError::invalidURL(path);
    APIRequest request;
    request.method = method;
    request.request = QNetworkRequest(url);
    request.request.setTransferTimeout(kRequestTimeoutMilliseconds);
    // The header is added only when there is a source and it yields a value.
    if (AuthorizationSource *source = authManager()) {
        if (const std::optional<QString> value = source->authorizationHeader())
            request.request.setRawHeader(QByteArrayLiteral("Authorization"), value->toUtf8());
    }
    return request;
}

// The item of a 200 reply; the error of any other status.
KnowledgeItem KnowledgeBaseAPIService::itemFromReply(const HttpReply &reply, const QString &failureText)
{
    if (reply.status == 200)
        return JsonReader::parse(reply.body).decode<KnowledgeItem>();
    // A non-200 body that decodes as an ErrorResponse becomes a validationError with its detail. A
    // body that fails to decode throws DecodingError, which is caught and replaced by clientError
    // with the status and failure text.
    try {
        throw APIError::validationError(JsonReader::parse(reply.body).decode<ErrorResponse>().detail);
    } catch (const DecodingError &) {
        throw APIError::clientError(reply.status, failureText);
    }
}

QCoro::Task<QList<KnowledgeItem>> KnowledgeBaseAPIService::fetchKnowledgeItems(int limit, int offset)
{
    // For example, a limit of 20 and an offset of 40 give "/knowledge-base?limit=20&offset=40".
    return get<QList<KnowledgeItem>>(kCollectionPath + QStringLiteral("?limit=") + QString::number(limit)
                                     + QStringLiteral("&offset=") + QString::number(offset));
}

QCoro::Task<KnowledgeItem> KnowledgeBaseAPIService::createKnowledgeItem(CreateKnowledgeItemRequest request)
{
    APIRequest post = ownRequest(QByteArrayLiteral("POST"), kCollectionPath);
    // Each request gets its own boundary.
    MultipartFormBody body(MultipartFormBody::makeBoundary());
    body.addText(QStringLiteral("name"), request.name);
    body.addText(QStringLiteral("type"), rawValue(request.type));
    addTextIfPresent(body, QStringLiteral("description"), request.description);
    addTextIfPresent(body, QStringLiteral("category_name"), request.categoryName);
    addTextIfPresent(body, QStringLiteral("base_url"), request.baseUrl);
    // Name, type and discover_sub_urls are always sent on create; the others only when present.
    body.addText(QStringLiteral("discover_sub_urls"), booleanText(request.discoverSubUrls));
    attachMultipart(post, body, request.filePath, request.fileName);

    const HttpReply reply = co_await transferUpload(std::move(post));
    co_return itemFromReply(reply, QStringLiteral("Failed to create knowledge item"));
}

QCoro::Task<KnowledgeItem> KnowledgeBaseAPIService::updateKnowledgeItem(UpdateKnowledgeItemRequest request)
{
    APIRequest put = ownRequest(QByteArrayLiteral("PUT"), itemPath(request.itemId));
    MultipartFormBody body(MultipartFormBody::makeBoundary());
    addTextIfPresent(body, QStringLiteral("name"), request.name);
    addTextIfPresent(body, QStringLiteral("description"), request.description);
    addTextIfPresent(body, QStringLiteral("category_name"), request.categoryName);
    addTextIfPresent(body, QStringLiteral("base_url"), request.baseUrl);
    // On update, discover_sub_urls is sent only when the request sets it.
    if (request.discoverSubUrls)
        body.addText(QStringLiteral("discover_sub_urls"), booleanText(*request.discoverSubUrls));
    // Each sub-URL goes as its own "sub_urls" field, repeated. With none, or no list, nothing is
    // added.
    for (const QString &subUrl : request.subUrls.value_or(QList<QString>()))
        body.addText(QStringLiteral("sub_urls"), subUrl);
    attachMultipart(put, body, request.filePath, request.fileName);

    const HttpReply reply = co_await transferUpload(std::move(put));
    co_return itemFromReply(reply, QStringLiteral("Failed to update knowledge item"));
}

QCoro::Task<void> KnowledgeBaseAPIService::deleteKnowledgeItem(QUuid id)
{
    APIRequest request = ownRequest(QByteArrayLiteral("DELETE"), itemPath(id));
    // Deletion uses plain transfer, so a 503 is not retried and is reported like any other status.
    const HttpReply reply = co_await transfer(std::move(request));
    if (reply.status != 204)
        throw APIError::clientError(reply.status, QStringLiteral("Failed to delete knowledge item"));
}
