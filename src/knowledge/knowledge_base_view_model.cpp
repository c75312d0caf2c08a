/*
 * Holds the company's knowledge items with the loading, submitting and deleting flags and the
 * banner texts, and keeps the list in step with each create, update and delete instead of
 * reloading. Every backend coroutine follows one pattern: refuse if its own operation is already
 * running, set its busy flag, clear the error, await the client while catching any exception into
 * an exception_ptr, stop if the object was destroyed meanwhile, and then either set an error or
 * change the list. Every list change goes through setKnowledgeItems, which emits
 * knowledgeItemsChanged and may start followReading. The m_followingReading flag lets only one
 * follower run at a time.
 */
#include "knowledge/knowledge_base_view_model.h"

#include "api/api_error.h"
#include "core/failure_description.h"
#include "core/tasks.h"
#include "knowledge/knowledge_base_api_service.h"
#include "platform/clock/delay.h"

#include <QPointer>

namespace {

// The error text of a refused or failed create or update: an APIError's description alone (the
// backend's "detail" for a validation error), anything else (a transport failure, a reply that
// does not decode) after the prefix.
QString submitErrorText(const std::exception_ptr &failure, const QString &prefix)
{
    // Rethrowing is what lets the catch clauses sort the stored failure by its type.
    try {
        std::rethrow_exception(failure);
    } catch (const APIError &error) {
        return error.description();
    } catch (...) {
        return prefix + describeFailure(failure);
    }
}

// Items from either of the two platform sources count as the platform's; every other source counts
// as a user upload.
bool isPlatformItem(const KnowledgeItem &item)
{
    return item.knowledgeSource == KnowledgeSource::platformGenerated
        || item.knowledgeSource == KnowledgeSource::initialSalesPlaybook;
}

} // namespace

KnowledgeBaseViewModel::KnowledgeBaseViewModel(KnowledgeBaseAPIService *apiService, QObject *parent,
                                               Delay *readingDelay)
    : QObject(parent)
    , m_apiService(apiService)
    , m_readingDelay(readingDelay)
{
    // The first load starts as soon as the object exists, so callers don't start it themselves.
    Tasks::launch(QStringLiteral("Loading knowledge items"), loadKnowledgeItems());
}

QList<KnowledgeItem> KnowledgeBaseViewModel::platformGeneratedItems() const
{
    QList<KnowledgeItem> items;
    // This predicate and the one in userUploadedItems are exact opposites, so each item lands in
    // exactly one of the two sections.
    std::copy_if(m_knowledgeItems.cbegin(), m_knowledgeItems.cend(), std::back_inserter(items), isPlatformItem);
    return items;
}

QList<KnowledgeItem> KnowledgeBaseViewModel::userUploadedItems() const
{
    QList<KnowledgeItem> items;
    std::copy_if(m_knowledgeItems.cbegin(), m_knowledgeItems.cend(), std::back_inserter(items),
                 [](const KnowledgeItem &item) { return !isPlatformItem(item); });
    return items;
}

QCoro::Task<void> KnowledgeBaseViewModel::loadKnowledgeItems()
{
    // Tracks deletion across the await. After resuming, members are touched only while self is
    // still set.
    QPointer<KnowledgeBaseViewModel> self(this);
    setLoading(true);
    // Clears an old error before the fetch, so a retry doesn't keep showing the previous failure.
    setErrorMessage(std::nullopt);
    std::exception_ptr failure;
    QList<KnowledgeItem> items;
    try {
        // Only offset 0 is fetched. With kPageSize 100, a base of 150 items shows its first 100.
        items = co_await m_apiService->fetchKnowledgeItems(kPageSize, 0);
    } catch (...) {
        failure = std::current_exception();
    }
    // The object was destroyed while the fetch ran, so nothing of it may be touched.
    if (!self)
        co_return;
    // On failure the list stays as it was and only the error text changes.
    if (failure)
        setErrorMessage(QStringLiteral("Failed to load knowledge items: ") + describeFailure(failure));
    else
        setKnowledgeItems(std::move(items));
    setLoading(false);
}

QCoro::Task<bool> KnowledgeBaseViewModel::createItem(CreateKnowledgeItemRequest request)
{
    // A second submit while one is in flight is refused without touching any state.
    if (m_isSubmitting)
        co_return false;
    QPointer<KnowledgeBaseViewModel> self(this);
    setSubmitting(true);
    setErrorMessage(std::nullopt);
    std::exception_ptr failure;
    std::optional<KnowledgeItem> created;
    try {
        created = co_await m_apiService->createKnowledgeItem(std::move(request));
    } catch (...) {
        failure = std::current_exception();
    }
    // Still reports whether the backend took the item, but leaves the destroyed object alone.
    if (!self)
        co_return !failure;
    if (failure) {
        setErrorMessage(submitErrorText(failure, QStringLiteral("Failed to create knowledge item: ")));
        setSubmitting(false);
        co_return false;
    }
    // The list is changed through a copy so that knowledgeItemsChanged is emitted once. Passing
    // the result through setKnowledgeItems also lets a new item that is still being read start the
    // follower.
    QList<KnowledgeItem> items = m_knowledgeItems;
    items.prepend(std::move(*created));
    setKnowledgeItems(std::move(items));
    // Said when the item is made; its row shows how the reading of its text goes.
    setSuccessMessage(QStringLiteral("Knowledge item created successfully"));
    setSubmitting(false);
    co_return true;
}

QCoro::Task<bool> KnowledgeBaseViewModel::updateItem(UpdateKnowledgeItemRequest request)
{
    if (m_isSubmitting)
        co_return false;
    QPointer<KnowledgeBaseViewModel> self(this);
    setSubmitting(true);
    setErrorMessage(std::nullopt);
    // The id is kept before the request is moved into the call.
    const QUuid itemId = request.itemId;
    std::exception_ptr failure;
    std::optional<KnowledgeItem> updated;
    try {
        updated = co_await m_apiService->updateKnowledgeItem(std::move(request));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return !failure;
    if (failure) {
        setErrorMessage(submitErrorText(failure, QStringLiteral("Failed to update knowledge item: ")));
        setSubmitting(false);
        co_return false;
    }
    // If the item is not in the list (for example, past the first page), the list is left alone,
    // but success is still reported.
    const auto found = std::find_if(m_knowledgeItems.cbegin(), m_knowledgeItems.cend(),
                                    [&itemId](const KnowledgeItem &listed) { return listed.id == itemId; });
    if (found != m_knowledgeItems.cend()) {
        QList<KnowledgeItem> items = m_knowledgeItems;
        items.replace(found - m_knowledgeItems.cbegin(), std::move(*updated));
        setKnowledgeItems(std::move(items));
    }
    setSuccessMessage(QStringLiteral("Knowledge item updated successfully"));
    setSubmitting(false);
    co_return true;
}

QCoro::Task<bool> KnowledgeBaseViewModel::deleteItem(KnowledgeItem item)
{
    // The guard is per item, so deletions of different items can run at the same time.
    if (isDeleting(item.id))
        co_return false;
    QPointer<KnowledgeBaseViewModel> self(this);
    setDeleting(item.id, true);
    setErrorMessage(std::nullopt);
    std::exception_ptr failure;
    try {
        co_await m_apiService->deleteKnowledgeItem(item.id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return !failure;
    // The deleting flag is cleared on both outcomes, before the result is reported.
    setDeleting(item.id, false);
    if (failure) {
        setErrorMessage(QStringLiteral("Failed to delete knowledge item: ") + describeFailure(failure));
        co_return false;
    }
    QList<KnowledgeItem> items = m_knowledgeItems;
    items.removeIf([&item](const KnowledgeItem &listed) { return listed.id == item.id; });
    // The list is set only when something was removed, which avoids an empty change signal.
    if (items.size() != m_knowledgeItems.size())
        setKnowledgeItems(std::move(items));
    // For an item named Docs the text reads "Docs" deleted successfully.
    setSuccessMessage(QLatin1Char('"') + item.name + QStringLiteral("\" deleted successfully"));
    co_return true;
}

void KnowledgeBaseViewModel::setKnowledgeItems(QList<KnowledgeItem> items)
{
    m_knowledgeItems = std::move(items);
    Q_EMIT knowledgeItemsChanged();
    // Following starts only with a delay, with no follower already running and with at least one
    // pending item. Calls made by followReading itself find m_followingReading set and start
    // nothing.
    if (m_readingDelay && !m_followingReading && hasItemsBeingRead())
        Tasks::launch(QStringLiteral("Following the knowledge items being read"), followReading());
}

bool KnowledgeBaseViewModel::hasItemsBeingRead() const
{
    return std::any_of(m_knowledgeItems.cbegin(), m_knowledgeItems.cend(),
                       [](const KnowledgeItem &item) { return item.isBeingRead(); });
}

QCoro::Task<void> KnowledgeBaseViewModel::followReading()
{
    QPointer<KnowledgeBaseViewModel> self(this);
    m_followingReading = true;
    // At most 30 checks 2 s apart, about a minute. The loop stops early once no listed item is
    // pending. A later list change with a pending item starts a new follower.
    for (int check = 0; check < kReadingChecks && hasItemsBeingRead(); ++check) {
        co_await m_readingDelay->wait(kReadingCheckInterval);
        if (!self)
            co_return;
        std::optional<QList<KnowledgeItem>> fetched;
        try {
            fetched = co_await m_apiService->fetchKnowledgeItems(kPageSize, 0);
        } catch (...) {
            // The next check tries again; the user's own operations report failures.
        }
        if (!self)
            co_return;
        if (!fetched)
            continue;
        QList<KnowledgeItem> items = m_knowledgeItems;
        bool changed = false;
        // An item is replaced only when it is pending locally and the fetch reports it finished.
        // Items missing from the fetch keep their local record, and items that appear only in the
        // fetch are not added.
        for (KnowledgeItem &item : items) {
            const auto found = std::find_if(fetched->cbegin(), fetched->cend(),
                                            [&item](const KnowledgeItem &newer) { return newer.id == item.id; });
            if (item.isBeingRead() && found != fetched->cend() && !found->isBeingRead()) {
                item = *found;
                changed = true;
            }
        }
        // No item finished reading, so no signal is sent.
        if (!changed)
            continue;
        setKnowledgeItems(std::move(items));
    }
    m_followingReading = false;
}

// This setter and the two message setters emit only on a real change.
void KnowledgeBaseViewModel::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void KnowledgeBaseViewModel::setErrorMessage(std::optional<QString> message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = std::move(message);
    Q_EMIT errorMessageChanged();
}

void KnowledgeBaseViewModel::setSuccessMessage(std::optional<QString> message)
{
    if (m_successMessage == message)
        return;
    m_successMessage = std::move(message);
    Q_EMIT successMessageChanged();
}

void KnowledgeBaseViewModel::setSubmitting(bool submitting)
{
    if (m_isSubmitting == submitting)
        return;
    m_isSubmitting = submitting;
    Q_EMIT isSubmittingChanged();
}

void KnowledgeBaseViewModel::setDeleting(const QUuid &itemId, bool deleting)
{
    if (deleting)
        m_deletingItemIds.insert(itemId);
    else
        m_deletingItemIds.remove(itemId);
    // Unlike the other setters, this one emits even when the set did not change.
    Q_EMIT deletingItemsChanged();
}

#include "moc_knowledge_base_view_model.cpp"
