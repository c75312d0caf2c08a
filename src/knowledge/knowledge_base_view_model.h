#pragma once

#include "knowledge/create_knowledge_item_request.h"
#include "knowledge/knowledge_item.h"
#include "knowledge/update_knowledge_item_request.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <chrono>
#include <optional>

class Delay;
class KnowledgeBaseAPIService;

// The knowledge items of the company as last loaded, in two sections, with the loading and
// submitting flags and the success and error texts that the screen shows as banners. Creates,
// updates and deletes through the client and keeps its list in step with each answer instead of
// reloading. The first load starts at creation.
//
// No operation throws: a failure becomes errorMessage and leaves the list as it was.
//
// Given a delay, it follows the items whose content the backend is still reading: every
// kReadingCheckInterval (at most kReadingChecks times) it fetches the list quietly, without the
// loading state or an error text, and takes the new record of each such item, so a reading that
// failed shows in the item's row without a refresh.
//
// A saved item gets its success text as soon as the backend has made or changed it, whatever
// becomes of the reading of its text later (its row says how that goes).
//
// Mend: a create or update asked for while one is in flight, and a deletion of an item whose
// deletion is in flight, does nothing and returns false.
class KnowledgeBaseViewModel : public QObject
{
    Q_OBJECT

public:
    static constexpr int kPageSize = 100;
    static constexpr std::chrono::seconds kReadingCheckInterval{2};
    static constexpr int kReadingChecks = 30;

    // The client and the delay are not owned and outlive the view model; without a delay, items
    // being read are not followed.
    explicit KnowledgeBaseViewModel(KnowledgeBaseAPIService *apiService, QObject *parent = nullptr,
                                    Delay *readingDelay = nullptr);

    const QList<KnowledgeItem> &knowledgeItems() const { return m_knowledgeItems; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    const std::optional<QString> &successMessage() const { return m_successMessage; }
    bool isSubmitting() const { return m_isSubmitting; }
    // Whether a deletion of the item is waiting for the backend.
    bool isDeleting(const QUuid &itemId) const { return m_deletingItemIds.contains(itemId); }

    void setErrorMessage(std::optional<QString> message);
    void setSuccessMessage(std::optional<QString> message);

    // The platform's items ("platform_generated", "initial_sales_playbook") and the users' uploads,
    // each in the list's order.
    QList<KnowledgeItem> platformGeneratedItems() const;
    QList<KnowledgeItem> userUploadedItems() const;

    // The first page of items, replacing the list.
    QCoro::Task<void> loadKnowledgeItems();
    // True when the backend took the item; a new item goes first in the list, a changed one
    // replaces the item with its id.
    QCoro::Task<bool> createItem(CreateKnowledgeItemRequest request);
    QCoro::Task<bool> updateItem(UpdateKnowledgeItemRequest request);
    // True when the backend deleted the item; every item with its id leaves the list.
    QCoro::Task<bool> deleteItem(KnowledgeItem item);

Q_SIGNALS:
    void knowledgeItemsChanged();
    void isLoadingChanged();
    void errorMessageChanged();
    void successMessageChanged();
    void isSubmittingChanged();
    void deletingItemsChanged();

private:
    void setKnowledgeItems(QList<KnowledgeItem> items);
    bool hasItemsBeingRead() const;
    QCoro::Task<void> followReading();
    void setLoading(bool loading);
    void setSubmitting(bool submitting);
    void setDeleting(const QUuid &itemId, bool deleting);

    KnowledgeBaseAPIService *m_apiService;
    Delay *m_readingDelay;
    bool m_followingReading = false;
    QList<KnowledgeItem> m_knowledgeItems;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_successMessage;
    bool m_isSubmitting = false;
    QSet<QUuid> m_deletingItemIds;
};
