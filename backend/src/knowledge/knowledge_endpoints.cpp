/*
 * Serves the knowledge-base routes for a company's items: listing a page of them, creating and
 * changing an item from a multipart form, and deleting one. Create and update read the form into a
 * new item or a change. They then pass a store closure to afterCheck, which runs it at once or,
 * for a PDF upload, only after the indexer's check finds that the file opens. The closure checks
 * the quota, writes the row, and then keeps the file through keepFile or queues the address for
 * indexing. m_waitingChecks holds the bytes of each company's PDFs that are still waiting, and the
 * quota counts them.
 */
#include "knowledge/knowledge_endpoints.h"

#include "accounts/authenticator.h"
#include "clock.h"
#include "http/request_transaction.h"
#include "http/router.h"
#include "knowledge/knowledge_form.h"
#include "knowledge/knowledge_indexer.h"
#include "knowledge/knowledge_store.h"
#include "knowledge/search_upkeep.h"
#include "knowledge/upload_quota.h"
#include "storage/database.h"
#include "wire/http_error.h"
#include "wire/query_items.h"
#include "wire/wire_format.h"

namespace {

// These are the two values "type" may take; any other value is refused with 422 invalid_form.
const QString kUrl = QStringLiteral("url");
const QString kFile = QStringLiteral("file");

// A malformed id, an unknown id and another company's item all get this same 404, because items
// are looked up with the caller's company.
HttpError itemNotFound()
{
    return HttpError::described(HttpError::StatusCode::NotFound, QStringLiteral("Knowledge item not found"),
                                QStringLiteral("not_found"));
}

// The caller's company; a user without one has no knowledge base to change.
QString companyOf(const Authenticator::Caller &caller)
{
    if (caller.companyId().isEmpty()) {
        throw HttpError::described(HttpError::StatusCode::Forbidden, QStringLiteral("You do not belong to a company"),
                                   QStringLiteral("forbidden"));
    }
    return caller.companyId();
}

HttpError unreadableFile(const QString &problem)
{
    return HttpError::described(HttpError::StatusCode::UnprocessableEntity, problem, QStringLiteral("unreadable_file"));
}

// Finds the kind of an uploaded file, or throws 422 unreadable_file with the reason ofUpload
// gives. The file name is read unchecked, because KnowledgeForm::file only returns a part with a
// non-blank name.
KnowledgeContent::Kind uploadKind(const MultipartForm::Part &file)
{
    const auto kind = KnowledgeContent::ofUpload(file.body, *file.fileName);
    if (const auto *problem = std::get_if<QString>(&kind))
        throw unreadableFile(*problem);
    return std::get<KnowledgeContent::Kind>(kind);
}

} // namespace

KnowledgeEndpoints::KnowledgeEndpoints(const Database &database, const KnowledgeStore &store, const UploadQuota &quota,
                                       KnowledgeIndexer &indexer, SearchUpkeep &searchUpkeep,
                                       const Authenticator &authenticator, const Clock &clock,
                                       std::shared_ptr<BodyBudget> bodies)
    : m_database(database)
    , m_store(store)
    , m_quota(quota)
    , m_indexer(indexer)
    , m_searchUpkeep(searchUpkeep)
    , m_authenticator(authenticator)
    , m_clock(clock)
    , m_waitingChecks(std::move(bodies))
{
}

// The "{}" segment of a path reaches the handler as the first captured segment, which is the raw
// item id; it stays unchecked until canonicalId.
void KnowledgeEndpoints::addRoutes(Router &router) const
{
    router.add(Router::Method::Get, QStringLiteral("/knowledge-base"),
               [this](const QHttpServerRequest &request, const QStringList &) { return list(request); });
    router.add(Router::Method::Post, QStringLiteral("/knowledge-base"),
               [this](const QHttpServerRequest &request, const QStringList &) { return create(request); });
    router.add(Router::Method::Put, QStringLiteral("/knowledge-base/{}"),
               [this](const QHttpServerRequest &request, const QStringList &segments) {
                   return update(request, segments.constFirst());
               });
    router.add(Router::Method::Delete, QStringLiteral("/knowledge-base/{}"),
               [this](const QHttpServerRequest &request, const QStringList &segments) {
                   return remove(request, segments.constFirst());
               });
}

QHttpServerResponse KnowledgeEndpoints::list(const QHttpServerRequest &request) const
{
    const Authenticator::Caller caller = m_authenticator.require(request);
    // Query errors are gathered and thrown together after the page is read, so a bad limit and a
    // bad offset are reported in one reply; the page gets 100 as its default limit and 500 as its
    // maximum.
    ValidationErrors errors;
    QueryItems query(request, errors);
    const QueryItems::Page page = query.page(kDefaultLimit, kMaximumLimit);
    errors.throwIfAny();
    return m_store.items(caller.companyId(), page.limit, page.offset);
}

Reply KnowledgeEndpoints::create(const QHttpServerRequest &request) const
{
    const Authenticator::Caller caller = m_authenticator.require(request);
    const QString companyId = companyOf(caller);
    // The form is parsed once and shared, and an Upload keeps this pointer, so the file's bytes
    // outlive the handler while a PDF check waits.
    const auto form = std::make_shared<const KnowledgeForm>(request);

    KnowledgeStore::NewItem item;
    item.companyId = companyId;
    // An absent name is refused as missing, and a blank one is refused as empty.
    item.name =
        KnowledgeForm::required(form->nonBlankText(QStringLiteral("name"), kMaximumNameLength), QStringLiteral("name"));
    item.type = KnowledgeForm::required(form->text(QStringLiteral("type"), kMaximumNameLength), QStringLiteral("type"));
    if (item.type != kUrl && item.type != kFile) {
        throw HttpError::described(HttpError::StatusCode::UnprocessableEntity,
                                   QStringLiteral("The field \"type\" must be url or file"),
                                   QStringLiteral("invalid_form"));
    }
    item.description = form->text(QStringLiteral("description"), kMaximumDescriptionLength);
    item.categoryName = form->text(QStringLiteral("category_name"), kMaximumNameLength);
    item.knowledgeSource = QStringLiteral("user_uploaded");
    item.createdBy = caller.user;
    item.discoverSubUrls = form->flag(QStringLiteral("discover_sub_urls")).value_or(false);

    // Only the content of the item's type is kept: an address for a web item, a file for a file item.
    std::optional<Upload> upload;
    if (item.type == kUrl) {
        // webAddress turns a blank value into an empty string, which required lets through, so the
        // empty case is refused separately: base_url = "  " gets the same 422 as no base_url at
        // all.
        const QString address =
            KnowledgeForm::required(form->webAddress(QStringLiteral("base_url")), QStringLiteral("base_url"));
        if (address.isEmpty())
            KnowledgeForm::missing(QStringLiteral("base_url"));
        item.baseUrl = address;
    } else {
        const MultipartForm::Part *file = form->file();
        if (!file)
            KnowledgeForm::missing(QStringLiteral("file"));
        // The kind is found here, so an unreadable file is refused before any quota check or
        // waiting.
        upload = Upload{form, file, uploadKind(*file)};
        item.fileName = *file->fileName;
        // Sub-page discovery only applies to addresses, so a file item never keeps the flag the
        // form sent.
        item.discoverSubUrls = false;
    }

    // The closure copies item and upload because it may run after this handler has returned.
    return afterCheck(companyId, upload, {}, [this, item, upload]() -> QHttpServerResponse {
        // The quota is checked inside the closure, after any wait, against the usage at that
        // moment.
        if (upload)
            m_quota.require(item.companyId, upload->file->body.size());
        const QString id = m_store.add(item, m_clock.now().toMSecsSinceEpoch());
        // The content is read back for the version the add gave, which keepFile and the indexer
        // use to tell this content from a later one.
        const auto content = m_store.content(id, item.companyId);
        if (upload)
            keepFile(id, content->version, *upload);
        else
            m_indexer.indexAddress(id, *content);
        return *m_store.item(id, item.companyId);
    });
}

Reply KnowledgeEndpoints::update(const QHttpServerRequest &request, const QString &itemId) const
{
    const Authenticator::Caller caller = m_authenticator.require(request);
    const QString companyId = companyOf(caller);
    // A non-canonical id gets the 404 without a store lookup. The form is parsed only once the
    // item is found, so an unknown item reports 404 rather than a form error.
    const auto id = WireFormat::canonicalId(itemId);
    const auto found = id ? m_store.content(*id, companyId) : std::nullopt;
    if (!found)
        throw itemNotFound();
    const auto form = std::make_shared<const KnowledgeForm>(request);

    KnowledgeStore::Change change;
    change.modifiedBy = caller.user;
    change.name = form->nonBlankText(QStringLiteral("name"), kMaximumNameLength);
    change.description = form->text(QStringLiteral("description"), kMaximumDescriptionLength);
    change.categoryName = form->text(QStringLiteral("category_name"), kMaximumNameLength);
    std::optional<Upload> upload;
    // The stored type, not the form, decides which fields count: a web item ignores any file part,
    // and a file item ignores the address fields.
    if (found->type == kUrl) {
        change.baseUrl = form->webAddress(QStringLiteral("base_url"));
        change.discoverSubUrls = form->flag(QStringLiteral("discover_sub_urls"));
        change.subUrls = form->webAddresses(QStringLiteral("sub_urls"));
        // Any address field given counts as new content, even an emptied base_url, because its
        // empty string is a present value.
        change.newContent = change.baseUrl || change.discoverSubUrls || change.subUrls;
    } else if (const MultipartForm::Part *file = form->file()) {
        upload = Upload{form, file, uploadKind(*file)};
        change.fileName = *file->fileName;
        change.newContent = true;
    }

    return afterCheck(companyId, upload, *id, [this, id = *id, companyId, change, upload]() -> QHttpServerResponse {
        // Read again: a reply that waited for a check comes after other requests.
        const auto before = m_store.content(id, companyId);
        if (!before)
            throw itemNotFound();
        if (upload)
            m_quota.require(companyId, upload->file->body.size(), id);
        m_store.update(id, companyId, change, m_clock.now().toMSecsSinceEpoch());
        if (change.newContent) {
            const auto after = m_store.content(id, companyId);
            if (upload) {
                keepFile(id, after->version, *upload);
            } else {
                // Passages of another address no longer describe the item.
                if (after->baseUrl != before->baseUrl)
                    m_indexer.clearPassages(id, after->version);
                if (!after->baseUrl.isEmpty())
                    m_indexer.indexAddress(id, *after);
            }
        }
        return *m_store.item(id, companyId);
    });
}

Reply KnowledgeEndpoints::afterCheck(const QString &companyId, const std::optional<Upload> &upload,
                                     const QString &replacedItemId, Store store) const
{
    // Only a PDF upload waits; any other request runs store within this call.
    if (!upload || upload->kind != KnowledgeContent::Kind::Pdf)
        return store();
    const qint64 bytes = upload->file->body.size();
    // The room asked for includes the company's PDFs already waiting. A 10 MB PDF while 5 MB wait
    // needs 15 MB free, so uploads that wait together cannot overrun the quota.
    m_quota.require(companyId, bytes + m_waitingChecks.bytesOf(companyId), replacedItemId);
    // The place holds this upload's bytes among the waiting ones until leave is called in the
    // check's callback.
    const std::shared_ptr<WaitingChecks::Place> waiting = m_waitingChecks.enter(companyId, bytes);
    return Reply::later([this, companyId, upload, waiting, store = std::move(store)](Reply::Complete complete,
                                                                                     QObject *client) {
        // A check no one waits for is dropped (nothing is stored then), and stops when its
        // client goes.
        if (!client)
            return;
        // The form keeps the file's bytes: they are not copied while the check waits.
        m_indexer.checkPdf(companyId, upload->file->body, upload->form, client,
                           [this, store, complete, waiting](const std::optional<QString> &problem) {
                               // Leaving comes first, so these bytes stop counting as waiting
                               // before store checks the quota again with the file's size alone.
                               waiting->leave();
                               // The refusal is thrown inside the transaction, so a file that does
                               // not open becomes a 422 reply and store never runs.
                               complete(RequestTransaction::reply(m_database, [&] {
                                   if (problem)
                                       throw unreadableFile(*problem);
                                   return store();
                               }));
                           });
    });
}

void KnowledgeEndpoints::keepFile(const QString &itemId, qint64 version, const Upload &upload) const
{
    // Called only from a store closure, after the quota allowed the file and the item row was
    // written with this version.
    m_quota.record(itemId, upload.file->body.size());
    m_indexer.indexFile(itemId, version, upload.kind, upload.file->body);
}

QHttpServerResponse KnowledgeEndpoints::remove(const QHttpServerRequest &request, const QString &itemId) const
{
    const Authenticator::Caller caller = m_authenticator.require(request);
    const auto id = WireFormat::canonicalId(itemId);
    // The caller's company scopes the removal, so another company's item is reported as not found.
    // Files are removed and search upkeep is requested only after a removal that happened.
    if (!id || !m_store.remove(*id, caller.companyId()))
        throw itemNotFound();
    m_indexer.removeFiles(*id);
    m_searchUpkeep.request();
    return QHttpServerResponse(QHttpServerResponse::StatusCode::NoContent);
}
