#pragma once

#include "knowledge/knowledge_base_services.h"
#include "knowledge/knowledge_item.h"
#include "ui/destructive_confirmation.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <optional>

class KnowledgeBanner;
class KnowledgeBaseViewModel;
class KnowledgeItemRow;
class QStackedWidget;
class QVBoxLayout;
class SheetOverlay;

// The knowledge-base tab: the header with "Add Knowledge Item", then the loading state, the empty
// state or the items in two sections ("User Generated", "Platform Generated"); the add and edit
// form in a sheet; a confirmation before a deletion, which starts 0.1 s after it (also when the
// screen has gone in the meantime); an item's web
// address opened in the browser; and the view model's success and error texts as banners at the
// bottom that clear themselves 3 s after they come up. F5 or Ctrl+R loads the list again.
//
// Mends: only http and https addresses are opened (UrlOpener); a second delete of an item whose
// deletion is under way does nothing.
class KnowledgeBaseView : public QWidget
{
    Q_OBJECT

public:
    // What the sheet shows: a new item, or the item being changed.
    struct FormMode
    {
        std::optional<KnowledgeItem> editItem;

        // "add", or "edit-" followed by the item's id in upper case.
        QString identifier() const;
    };

    static constexpr int kBannerSeconds = 3;
    static constexpr int kDeleteDelayMilliseconds = 100;

    // The services are not owned and outlive the screen.
    explicit KnowledgeBaseView(const KnowledgeBaseServices &services, QWidget *parent = nullptr);
    ~KnowledgeBaseView() override;

    KnowledgeBaseViewModel *viewModel() const { return m_viewModel.get(); }
    const std::optional<FormMode> &formMode() const { return m_formMode; }
    const std::optional<KnowledgeItem> &pendingDeletion() const { return m_deleteItem; }
    SheetOverlay *formSheet() const { return m_formSheet; }
    DestructiveConfirmation *deleteConfirmation() const { return m_deleteConfirmation; }

    void showAddForm();
    void editItem(const KnowledgeItem &item);
    void requestDelete(const KnowledgeItem &item);
    void openItemURL(const KnowledgeItem &item);
    // The confirmation's "Delete" and "Cancel".
    void confirmDelete();
    void cancelDelete();
    void clearBanners();
    QCoro::Task<void> refreshList();

private:
    QWidget *buildHeader();
    QWidget *buildLoadingState();
    QWidget *buildEmptyState();
    QWidget *buildList();
    void showForm(FormMode mode);
    void refreshContent();
    // Gives the keyboard to the header's "Add Knowledge Item" when the control that had it on this
    // screen went.
    void keepFocus();
    void rebuildSections();
    void refreshBanners();
    void refreshDeletions();
    void scheduleBannerDismiss();
    QCoro::Task<void> deleteAfterPause(KnowledgeItem item);
    bool isDeletionUnderWay(const QUuid &itemId) const;
    KnowledgeItemRow *makeRow(const KnowledgeItem &item);

    KnowledgeBaseServices m_services;
    // Shared with the deletions under way, which go ahead when the screen goes during their pause.
    std::shared_ptr<KnowledgeBaseViewModel> m_viewModel;
    std::optional<FormMode> m_formMode;
    std::optional<KnowledgeItem> m_deleteItem;
    QSet<QUuid> m_pausedDeletions;

    QStackedWidget *m_content = nullptr;
    QWidget *m_addButton = nullptr; // the header's "Add Knowledge Item"
    QWidget *m_loadingState = nullptr;
    QWidget *m_emptyState = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_sections = nullptr;
    QHash<QUuid, QPointer<KnowledgeItemRow>> m_rows;
    KnowledgeBanner *m_successBanner = nullptr;
    KnowledgeBanner *m_errorBanner = nullptr;
    bool m_successBannerShown = false;
    bool m_errorBannerShown = false;
    QPointer<SheetOverlay> m_formSheet;
    QPointer<DestructiveConfirmation> m_deleteConfirmation;
};
