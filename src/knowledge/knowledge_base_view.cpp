/*
 * Builds the knowledge-base screen and keeps it in step with the view model's signals. A stacked
 * area switches between the loading, empty and list states. The list is rebuilt into section cards
 * whenever the items change. Two banners mirror the success and error texts. The header and rows
 * call showForm, requestDelete or openItemURL. A confirmed deletion is first marked as paused, so
 * its row shows it at once, and is handed to the view model after a short wait. Coroutines hold
 * the screen through QPointer and the view model through a shared pointer, so work that outlives
 * the screen never touches it yet keeps the model alive.
 */
#include "knowledge/knowledge_base_view.h"

#include "api/json_writer.h"
#include "core/tasks.h"
#include "core/url_opener.h"
#include "knowledge/knowledge_banner.h"
#include "knowledge/knowledge_base_view_model.h"
#include "knowledge/knowledge_item_form_view.h"
#include "knowledge/knowledge_item_row.h"
#include "knowledge/knowledge_section_card.h"
#include "platform/clock/delay.h"
#include "ui/busy_indicator.h"
#include "ui/color.h"
#include "ui/destructive_confirmation.h"
#include "ui/divider.h"
#include "ui/filled_button.h"
#include "ui/liquid_glass_button.h"
#include "ui/scroll_area.h"
#include "ui/sheet_overlay.h"
#include "ui/styled_label.h"
#include "ui/symbol_label.h"
#include "ui/system_text_style.h"
#include "ui/theme_binding.h"

#include <QApplication>
#include <QGridLayout>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
constexpr int kBusyIndicatorDiameter = 38;

// Returns the page and hands back its layout through the reference. The leading stretch here and
// the trailing stretch each caller adds centre the contents vertically.
QWidget *centredColumn(QVBoxLayout *&column)
{
    auto *state = new QWidget;
    column = new QVBoxLayout(state);
    column->setSpacing(16);
    column->addStretch();
    return state;
}
} // namespace

QString KnowledgeBaseView::FormMode::identifier() const
{
    // Used as the form's object name; an item being edited gives "edit-<id>", otherwise "add".
    return editItem ? QStringLiteral("edit-") + JsonWriting::uuidText(editItem->id) : QStringLiteral("add");
}

// The view model's deleter defers destruction with deleteLater. Whichever owner drops the last
// reference, the screen or a finishing deletion, the object is not destroyed inside the call that
// released it.
KnowledgeBaseView::KnowledgeBaseView(const KnowledgeBaseServices &services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_viewModel(new KnowledgeBaseViewModel(services.apiService, nullptr, services.delay),
                  [](KnowledgeBaseViewModel *viewModel) { viewModel->deleteLater(); })
{
    setObjectName(QStringLiteral("KnowledgeBaseView"));
    setAutoFillBackground(true);
    // The window colour follows the theme through the binding, and auto-fill paints it.
    ThemeBinding::bindPalette(this, QPalette::Window, Color::appBackground());

    auto *mainColumn = new QWidget;
    auto *column = new QVBoxLayout(mainColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(new Divider);
    m_content = new QStackedWidget;
    m_loadingState = buildLoadingState();
    m_emptyState = buildEmptyState();
    m_list = buildList();
    // The three pages share one stacked widget; refreshContent picks which one shows.
    m_content->addWidget(m_loadingState);
    m_content->addWidget(m_emptyState);
    m_content->addWidget(m_list);
    column->addWidget(m_content, 1);

    m_successBanner = new KnowledgeBanner(QStringLiteral("checkmark.circle.fill"), Color::success());
    m_successBanner->setObjectName(QStringLiteral("successBanner"));
    m_errorBanner = new KnowledgeBanner(QStringLiteral("exclamationmark.circle.fill"), Color::danger());
    m_errorBanner->setObjectName(QStringLiteral("errorBanner"));
    // All widgets share cell (0, 0), so the banners overlay the bottom of the main column instead
    // of taking room in it.
    auto *layers = new QGridLayout(this);
    layers->setContentsMargins(0, 0, 0, 0);
    layers->addWidget(mainColumn, 0, 0);
    // The error banner lies above the success banner.
    layers->addWidget(m_successBanner, 0, 0, Qt::AlignBottom);
    layers->addWidget(m_errorBanner, 0, 0, Qt::AlignBottom);

    // Each key sequence gets its own shortcut, and both launch the same load.
    for (const QKeySequence &keys : {QKeySequence(QKeySequence::Refresh), QKeySequence(Qt::CTRL | Qt::Key_R)}) {
        auto *refresh = new QShortcut(keys, this);
        connect(refresh, &QShortcut::activated, this,
                [this] { Tasks::launch(QStringLiteral("Loading knowledge items"), refreshList()); });
    }

    // Slots run in connection order, so the rows are rebuilt before refreshContent picks the page
    // that shows them.
    connect(m_viewModel.get(), &KnowledgeBaseViewModel::knowledgeItemsChanged, this, &KnowledgeBaseView::rebuildSections);
    connect(m_viewModel.get(), &KnowledgeBaseViewModel::knowledgeItemsChanged, this, &KnowledgeBaseView::refreshContent);
    connect(m_viewModel.get(), &KnowledgeBaseViewModel::isLoadingChanged, this, &KnowledgeBaseView::refreshContent);
    connect(m_viewModel.get(), &KnowledgeBaseViewModel::successMessageChanged, this, &KnowledgeBaseView::refreshBanners);
    connect(m_viewModel.get(), &KnowledgeBaseViewModel::errorMessageChanged, this, &KnowledgeBaseView::refreshBanners);
    connect(m_viewModel.get(), &KnowledgeBaseViewModel::deletingItemsChanged, this, &KnowledgeBaseView::refreshDeletions);
    // Brings the screen in line with whatever state the view model already has.
    rebuildSections();
    refreshContent();
    refreshBanners();
}

KnowledgeBaseView::~KnowledgeBaseView()
{
    // The sheet lies over the whole window; it goes with the screen whose view model it uses.
    delete m_formSheet;
}

QWidget *KnowledgeBaseView::buildHeader()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(24, 24, 24, 24);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *title = (new StyledLabel(QStringLiteral("Knowledge Base"), SystemTextStyle::largeTitle(QFont::Bold)))
                      ->color(Color::textPrimary());
    title->setObjectName(QStringLiteral("title"));
    texts->addWidget(title);
    texts->addWidget((new StyledLabel(QStringLiteral("Manage your product documentation and knowledge resources"),
                                      SystemTextStyle::subheadline()))
                         ->color(Color::textSecondary()));
    row->addLayout(texts);
    row->addStretch();
    auto *add = new FilledButton(QStringLiteral("Add Knowledge Item"), SystemTextStyle::headline(),
                                 DynamicColor::fixed(Qt::white), Color::accentPrimary());
    add->setObjectName(QStringLiteral("addItem"));
    // Kept for keepFocus, which hands the keyboard to this button.
    m_addButton = add;
    add->setSymbol(QStringLiteral("plus"));
    add->setPadding(QMargins(16, 8, 16, 8));
    connect(add, &QAbstractButton::clicked, this, &KnowledgeBaseView::showAddForm);
    row->addWidget(add, 0, Qt::AlignVCenter);
    return header;
}

QWidget *KnowledgeBaseView::buildLoadingState()
{
    QVBoxLayout *column = nullptr;
    QWidget *state = centredColumn(column);
    state->setObjectName(QStringLiteral("loadingState"));
    auto *indicator = new BusyIndicator(kBusyIndicatorDiameter);
    indicator->setColor(Color::textSecondary());
    column->addWidget(indicator, 0, Qt::AlignHCenter);
    column->addWidget((new StyledLabel(QStringLiteral("Loading knowledge items..."), SystemTextStyle::subheadline()))
                          ->color(Color::textSecondary()),
                      0, Qt::AlignHCenter);
    column->addStretch();
    return state;
}

QWidget *KnowledgeBaseView::buildEmptyState()
{
    QVBoxLayout *column = nullptr;
    QWidget *state = centredColumn(column);
    state->setObjectName(QStringLiteral("emptyState"));
    column->addWidget(new SymbolLabel(QStringLiteral("doc.text"), 48, Color::textTertiary()), 0, Qt::AlignHCenter);
    column->addWidget(
        (new StyledLabel(QStringLiteral("No knowledge items yet"), SystemTextStyle::title2(QFont::Medium)))
            ->color(Color::textPrimary()),
        0, Qt::AlignHCenter);
    column->addWidget((new StyledLabel(QStringLiteral("Get started by creating your first knowledge item."),
                                       SystemTextStyle::subheadline()))
                          ->color(Color::textSecondary()),
                      0, Qt::AlignHCenter);
    auto *add = new FilledButton(QStringLiteral("Add Knowledge Item"), SystemTextStyle::headline(),
                                 Color::accentPrimary(), Color::accentPrimary().withOpacity(0.1));
    add->setObjectName(QStringLiteral("addFirstItem"));
    add->setSymbol(QStringLiteral("plus.circle"));
    add->setPadding(QMargins(20, 10, 20, 10));
    connect(add, &QAbstractButton::clicked, this, &KnowledgeBaseView::showAddForm);
    column->addWidget(add, 0, Qt::AlignHCenter);
    column->addStretch();
    return state;
}

QWidget *KnowledgeBaseView::buildList()
{
    auto *scroll = new ScrollArea;
    scroll->setObjectName(QStringLiteral("itemList"));
    auto *sections = new QWidget;
    m_sections = new QVBoxLayout(sections);
    m_sections->setContentsMargins(24, 24, 24, 24);
    m_sections->setSpacing(24);
    // This trailing stretch stays last: rebuildSections removes everything before it and inserts
    // cards ahead of it.
    m_sections->addStretch();
    scroll->setContent(sections);
    return scroll;
}

KnowledgeItemRow *KnowledgeBaseView::makeRow(const KnowledgeItem &item)
{
    auto *row = new KnowledgeItemRow(
        item, [this, item] { editItem(item); }, [this, item] { requestDelete(item); },
        [this, item] { openItemURL(item); });
    // Rows are recreated on every change of the items, so each new row takes the deletion state
    // already in effect for its item.
    row->setDeletionUnderWay(isDeletionUnderWay(item.id));
    // Keyed by id and held through QPointer, so refreshDeletions skips rows whose widgets are
    // gone.
    m_rows.insert(item.id, row);
    return row;
}

void KnowledgeBaseView::rebuildSections()
{
    // Removes every entry but the final stretch, deleting each card together with its rows.
    while (m_sections->count() > 1) {
        QLayoutItem *item = m_sections->takeAt(0);
        delete item->widget();
        delete item;
    }
    m_rows.clear();
    const auto addSection = [this](const QString &symbol, const DynamicColor &color, const QString &title,
                                   const QString &subtitle, const QList<KnowledgeItem> &items) {
        // An empty group adds no card at all.
        if (items.isEmpty())
            return;
        QList<QWidget *> rows;
        for (const KnowledgeItem &item : items)
            rows.append(makeRow(item));
        // Inserting at count - 1 puts the card just before the trailing stretch, so cards keep
        // their order: user items, then platform items.
        m_sections->insertWidget(m_sections->count() - 1,
                                 new KnowledgeSectionCard(symbol, color, title, subtitle, rows));
    };
    addSection(QStringLiteral("person.fill"), Color::accentPrimary(), QStringLiteral("User Generated"),
               QStringLiteral("Your uploaded resources"), m_viewModel->userUploadedItems());
    addSection(QStringLiteral("sparkles"), Color::accentSecondary(), QStringLiteral("Platform Generated"),
               QStringLiteral("Automatically created resources"), m_viewModel->platformGeneratedItems());
}

void KnowledgeBaseView::refreshContent()
{
    // Loading wins over empty and empty over the list, so a reload shows the loading page even
    // when items are already known.
    QWidget *shown = m_list;
    if (m_viewModel->isLoading())
        shown = m_loadingState;
    else if (m_viewModel->knowledgeItems().isEmpty())
        shown = m_emptyState;
    // Checked before the switch, because hiding the current page takes the keyboard from a control
    // on it.
    const bool hadFocus = m_content->currentWidget()->isAncestorOf(QApplication::focusWidget());
    m_content->setCurrentWidget(shown);
    if (hadFocus)
        keepFocus();
}

void KnowledgeBaseView::keepFocus()
{
    // The empty state's "Add Knowledge Item" goes with the first item: the header's takes the
    // keyboard, rather than the first control of the window.
    if (isVisible() && !isAncestorOf(QApplication::focusWidget()))
        m_addButton->setFocus(Qt::OtherFocusReason);
}

void KnowledgeBaseView::refreshBanners()
{
    // An absent message gives its banner an empty text and hides it.
    const auto &success = m_viewModel->successMessage();
    const auto &error = m_viewModel->errorMessage();
    m_successBanner->setText(success.value_or(QString()));
    m_successBanner->setVisible(success.has_value());
    m_errorBanner->setText(error.value_or(QString()));
    m_errorBanner->setVisible(error.has_value());
    // A banner that comes up schedules one clearing of both; a new text on a shown banner does not.
    const bool successCameUp = success && !m_successBannerShown;
    const bool errorCameUp = error && !m_errorBannerShown;
    m_successBannerShown = success.has_value();
    m_errorBannerShown = error.has_value();
    // When both banners come up in the same call, two clearings are scheduled, and each one clears
    // both texts.
    if (successCameUp)
        scheduleBannerDismiss();
    if (errorCameUp)
        scheduleBannerDismiss();
}

void KnowledgeBaseView::scheduleBannerDismiss()
{
    // The screen goes in as a QPointer, so a screen destroyed during the wait is not touched. The
    // delay is taken by value because the services outlive the screen.
    Tasks::launch(QStringLiteral("Dismissing the banner"),
                  [](QPointer<KnowledgeBaseView> self, Delay *delay) -> QCoro::Task<void> {
                      co_await delay->wait(std::chrono::seconds(kBannerSeconds));
                      if (self)
                          self->clearBanners();
                  }(this, m_services.delay));
}

void KnowledgeBaseView::clearBanners()
{
    m_viewModel->setErrorMessage(std::nullopt);
    m_viewModel->setSuccessMessage(std::nullopt);
}

QCoro::Task<void> KnowledgeBaseView::refreshList()
{
    // Only returns the view model's load; the caller decides how to run it.
    return m_viewModel->loadKnowledgeItems();
}

void KnowledgeBaseView::showAddForm()
{
    // A mode with no item is the add form.
    showForm(FormMode{});
}

void KnowledgeBaseView::editItem(const KnowledgeItem &item)
{
    showForm(FormMode{item});
}

void KnowledgeBaseView::showForm(FormMode mode)
{
    // Only one sheet at a time; a request while one is open is ignored.
    if (m_formSheet)
        return;
    m_formMode = std::move(mode);
    auto *form = new KnowledgeItemFormView(
        m_viewModel.get(), m_formMode->editItem, [] {}, m_services.filePicker);
    form->setObjectName(m_formMode->identifier());
    // The sheet is parented to the window so it covers all of it, which is why the destructor
    // deletes it rather than leaving it to this widget.
    m_formSheet = new SheetOverlay(form, window(), KnowledgeItemFormView::kCornerRadius);
    connect(form, &KnowledgeItemFormView::dismissRequested, m_formSheet, &SheetOverlay::dismiss);
    // Closing the sheet clears the mode and gives the keyboard back to the screen when nothing on
    // it holds focus.
    connect(m_formSheet, &SheetOverlay::dismissed, this, [this] {
        m_formMode.reset();
        keepFocus();
    });
}

bool KnowledgeBaseView::isDeletionUnderWay(const QUuid &itemId) const
{
    // Covers both the pause before the hand-off and the view model's own deletion, so the row
    // stays marked across the switch.
    return m_pausedDeletions.contains(itemId) || m_viewModel->isDeleting(itemId);
}

void KnowledgeBaseView::refreshDeletions()
{
    for (auto row = m_rows.cbegin(); row != m_rows.cend(); ++row) {
        if (row.value())
            row.value()->setDeletionUnderWay(isDeletionUnderWay(row.key()));
    }
}

void KnowledgeBaseView::requestDelete(const KnowledgeItem &item)
{
    // Only one confirmation at a time, and none for an item already being deleted.
    if (m_deleteConfirmation || isDeletionUnderWay(item.id))
        return;
    // Remembered so confirmDelete knows which item the answer is for.
    m_deleteItem = item;
    m_deleteConfirmation = DestructiveConfirmation::open(
        QStringLiteral("Delete Knowledge Item"),
        QStringLiteral("Are you sure you want to delete \"%1\"? This action cannot be undone.").arg(item.name),
        QStringLiteral("Delete"), this);
    m_deleteConfirmation->setObjectName(QStringLiteral("deleteConfirmation"));
    m_deleteConfirmation->confirmButton()->setObjectName(QStringLiteral("confirmDelete"));
    connect(m_deleteConfirmation, &DestructiveConfirmation::answered, this, [this](bool confirmed) {
        if (confirmed)
            confirmDelete();
        else
            cancelDelete();
    });
}

void KnowledgeBaseView::cancelDelete()
{
    m_deleteItem.reset();
    if (m_deleteConfirmation)
        m_deleteConfirmation->cancel();
}

void KnowledgeBaseView::confirmDelete()
{
    if (!m_deleteItem)
        return;
    // Taking the item out empties the pending deletion before the dialog closes, so any further
    // confirm finds nothing and returns at the check above.
    const KnowledgeItem item = *std::exchange(m_deleteItem, std::nullopt);
    if (m_deleteConfirmation)
        m_deleteConfirmation->cancel();
    Tasks::launch(QStringLiteral("Deleting the knowledge item"), deleteAfterPause(item));
}

QCoro::Task<void> KnowledgeBaseView::deleteAfterPause(KnowledgeItem item)
{
    // Everything needed after the wait is copied before the first co_await, since the screen may
    // be destroyed during the pause while the shared pointer keeps the view model alive.
    QPointer<KnowledgeBaseView> self(this);
    const std::shared_ptr<KnowledgeBaseViewModel> viewModel = m_viewModel;
    Delay *delay = m_services.delay;
    // Marking the item as paused and refreshing the rows shows the deletion at once, before the
    // 100 ms wait.
    m_pausedDeletions.insert(item.id);
    refreshDeletions();
    co_await delay->wait(std::chrono::milliseconds(kDeleteDelayMilliseconds));
    // A screen that went during the pause no longer shows the row; the deletion still goes ahead.
    if (self)
        self->m_pausedDeletions.remove(item.id);
    co_await viewModel->deleteItem(std::move(item));
}

void KnowledgeBaseView::openItemURL(const KnowledgeItem &item)
{
    // An item without an address opens nothing.
    if (!item.baseUrl)
        return;
    // StrictMode parsing; an invalid or empty address is ignored rather than handed to the opener.
    const QUrl url(*item.baseUrl, QUrl::StrictMode);
    if (url.isValid() && !url.isEmpty())
        UrlOpener::shared()->open(url);
}

#include "moc_knowledge_base_view.cpp"
