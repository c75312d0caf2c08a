/*
 * Builds the Meetings page from its MeetingsListViewModel. The constructor stacks an error banner,
 * a loading view, an empty state, the list of sections and a Load more button in a scroll area,
 * then listens to the view model's four signals. meetingsChanged rebuilds the sections (Recent,
 * then one per month, newest first), and every signal runs refreshState to decide which parts are
 * visible. Because a rebuild deletes every card and makes new ones, it keeps the top card's scroll
 * position and the focused card by meeting id. Loads start from cameOnScreen and from Load more
 * through Tasks::launch, and a KeptSpeechRecovery, once given, marks cards as finishing.
 */
#include "meetings/meetings_list_view.h"

#include "session/kept_speech_recovery.h"

#include "api/json_writer.h"
#include "api/meetings_client.h"
#include "core/app_router.h"
#include "core/tasks.h"
#include "meetings/load_more_button.h"
#include "meetings/meeting_card.h"
#include "meetings/meetings_list_view_model.h"
#include "meetings/month_key.h"
#include "platform/clock/clock.h"
#include "session/kept_speech_recovery.h"
#include "ui/busy_indicator.h"
#include "ui/color.h"
#include "ui/font.h"
#include "ui/navigation_title.h"
#include "ui/rounded_panel.h"
#include "ui/scroll_area.h"
#include "ui/styled_label.h"
#include "ui/symbol_label.h"
#include "ui/tab_order.h"
#include "ui/theme_binding.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLocale>
#include <QScrollBar>
#include <QUuid>
#include <QVBoxLayout>

#include <utility>

namespace {

// RECENT, or a month's name and year, in capitals with a little tracking.
StyledLabel *sectionHeader(const QString &title)
{
    QFont font = Font::caption();
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    // The locale's own upper-casing is used, so the capitals follow the user's language rather
    // than a fixed rule.
    auto *header = (new StyledLabel(QLocale().toUpper(title), font))->color(Color::textTertiary());
    header->setObjectName(QStringLiteral("sectionHeader"));
    return header;
}

} // namespace

MeetingsListView::MeetingsListView(AppRouter *router, MeetingsClient &client, const Clock &clock, Focus focus,
                                   QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_viewModel(new MeetingsListViewModel(client, clock, this))
    , m_focus(focus)
{
    setObjectName(QStringLiteral("MeetingsListView"));
    setWindowTitle(QStringLiteral("Meetings"));
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    auto *scroll = m_scroll = new ScrollArea;
    scroll->setObjectName(QStringLiteral("meetingsScroll"));
    frame->setSpacing(0);
    frame->addWidget(NavigationTitle::make(QStringLiteral("Meetings")));
    frame->addWidget(scroll);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(24);
    column->addWidget(buildErrorBanner());
    column->addWidget(buildLoadingView());
    column->addWidget(buildEmptyState());
    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("meetingsList"));
    m_listColumn = new QVBoxLayout(m_list);
    m_listColumn->setContentsMargins(0, 0, 0, 0);
    m_listColumn->setSpacing(24);
    column->addWidget(m_list);
    m_loadMore = new LoadMoreButton;
    // The view model is the connection's context, so the lambda cannot run once it is gone;
    // loadMoreMeetings itself turns a click away while a page is loading or when no page remains.
    connect(m_loadMore, &LoadMoreButton::clicked, m_viewModel, [viewModel = m_viewModel] {
        Tasks::launch(QStringLiteral("Loading more meetings"), viewModel->loadMoreMeetings());
    });
    column->addWidget(m_loadMore, 0, Qt::AlignHCenter);
    column->addStretch();
    scroll->setContent(content);

    // This is connected before refreshState, and Qt calls the slots of one signal in the order
    // they were connected, so the sections exist before their visibility is decided.
    connect(m_viewModel, &MeetingsListViewModel::meetingsChanged, this, &MeetingsListView::rebuildList);
    connect(m_viewModel, &MeetingsListViewModel::meetingsChanged, this, &MeetingsListView::refreshState);
    connect(m_viewModel, &MeetingsListViewModel::isLoadingChanged, this, &MeetingsListView::refreshState);
    connect(m_viewModel, &MeetingsListViewModel::errorMessageChanged, this, &MeetingsListView::refreshState);
    connect(m_viewModel, &MeetingsListViewModel::hasMoreChanged, this, &MeetingsListView::refreshState);
    // The parts start out matching whatever the view model already holds; for a new view model
    // that is no meetings and no load, so the empty state shows until cameOnScreen starts the
    // first load.
    rebuildList();
    refreshState();
    appear();
}

void MeetingsListView::cameOnScreen()
{
    // loadMeetings replaces the list with the first page and resets the offset, so pages added
    // with Load more are dropped; a call made while a load is running returns at once.
    Tasks::launch(QStringLiteral("Loading meetings"), m_viewModel->loadMeetings());
}

bool MeetingsListView::hasFocusedCard() const
{
    // Only a card inside this list counts: a MeetingCard holding the focus elsewhere gives false.
    const auto *card = qobject_cast<const MeetingCard *>(QApplication::focusWidget());
    return card && m_list->isAncestorOf(card);
}

MeetingCard *MeetingsListView::cardOf(const QUuid &meetingId) const
{
    // This searches every card under m_list, section by section through the recursive
    // findChildren; it gives null once the meeting is no longer listed, and the first match wins.
    for (MeetingCard *card : m_list->findChildren<MeetingCard *>()) {
        if (card->meeting().id == meetingId)
            return card;
    }
    return nullptr;
}

QWidget *MeetingsListView::buildErrorBanner()
{
    m_errorBanner = new RoundedPanel(Color::warning().withOpacity(0.1), 12);
    m_errorBanner->setObjectName(QStringLiteral("errorBanner"));
    auto *row = new QHBoxLayout(m_errorBanner);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    row->addWidget(new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), 16, Color::warning()), 0,
                   Qt::AlignVCenter);
    auto *text = (new StyledLabel(QString(), Font::bodyMedium()))->color(Color::textPrimary())->wrapped();
    text->setObjectName(QStringLiteral("errorText"));
    // The text is selectable by mouse, so the message can be copied.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_errorText = text;
    row->addWidget(text, 1, Qt::AlignVCenter);
    return m_errorBanner;
}

QWidget *MeetingsListView::buildLoadingView()
{
    m_loadingView = new QWidget;
    m_loadingView->setObjectName(QStringLiteral("loadingView"));
    auto *column = new QVBoxLayout(m_loadingView);
    column->setContentsMargins(40, 40, 40, 40);
    column->setSpacing(16);
    auto *progress = new BusyIndicator(20);
    progress->setColor(Color::textSecondary());
    column->addWidget(progress, 0, Qt::AlignHCenter);
    column->addWidget(
        (new StyledLabel(QStringLiteral("Loading meetings..."), Font::bodyMedium()))->color(Color::textSecondary()), 0,
        Qt::AlignHCenter);
    return m_loadingView;
}

QWidget *MeetingsListView::buildEmptyState()
{
    m_emptyState = new QWidget;
    m_emptyState->setObjectName(QStringLiteral("emptyState"));
    auto *column = new QVBoxLayout(m_emptyState);
    column->setContentsMargins(40, 40, 40, 40);
    column->setSpacing(16);
    column->addWidget(new SymbolLabel(QStringLiteral("bubble.left.and.bubble.right"), 64, Color::textTertiary()), 0,
                      Qt::AlignHCenter);
    column->addWidget(
        (new StyledLabel(QStringLiteral("No meetings yet"), Font::heading3()))->color(Color::textPrimary()), 0,
        Qt::AlignHCenter);
    column->addWidget((new StyledLabel(QStringLiteral("Your recorded meetings will appear here"), Font::bodyMedium()))
                          ->color(Color::textSecondary()),
                      0, Qt::AlignHCenter);
    return m_emptyState;
}

void MeetingsListView::refreshState()
{
    const std::optional<QString> &error = m_viewModel->errorMessage();
    m_errorBanner->setVisible(error.has_value());
    m_errorText->setText(error.value_or(QString()));
    // With no meetings, exactly one of the loading view and the empty state shows. With some, the
    // list shows and the banner can sit above it, so a failed Load more keeps the earlier pages on
    // screen beneath the error.
    const bool empty = m_viewModel->meetings().isEmpty();
    m_loadingView->setVisible(empty && m_viewModel->isLoading());
    m_emptyState->setVisible(empty && !m_viewModel->isLoading());
    m_list->setVisible(!empty);
    m_loadMore->setVisible(!empty && m_viewModel->hasMore());
    // The button reflects every load, including a first-page reload from cameOnScreen, not only
    // the ones it started itself.
    m_loadMore->setLoading(m_viewModel->isLoading());
}

void MeetingsListView::rebuildList()
{
    // The card at the top of the view stays there when the list is built anew around it.
    disconnect(m_keepingAnchor); // an earlier build's, whose range never changed
    QScrollBar *bar = m_scroll->verticalScrollBar();
    std::optional<QUuid> anchor;
    int anchorOffset = 0;
    // At the very top (value 0) nothing is anchored, and the new list simply starts at its top.
    if (bar->value() > 0) {
        for (const MeetingCard *card : m_list->findChildren<MeetingCard *>()) {
            const int top = card->mapTo(m_scroll->widget(), QPoint(0, 0)).y();
            // The anchor is the first card found whose bottom edge lies below the viewport's top.
            // For example, with value 500, a card at top 480 with height 120 ends at 600 > 500, so
            // it becomes the anchor with offset −20 (it starts 20 px above the view).
            if (top + card->height() > bar->value()) {
                anchor = card->meeting().id;
                anchorOffset = top - bar->value();
                break;
            }
        }
    }
    // The card with the keyboard focus keeps it in the new list.
    std::optional<QUuid> focused;
    // Only the id is kept: the focused widget itself is deleted with its section below.
    if (hasFocusedCard())
        focused = qobject_cast<const MeetingCard *>(QApplication::focusWidget())->meeting().id;
    // takeAt(0) until it gives null empties the layout; deleting each section deletes its cards
    // with it.
    while (QLayoutItem *item = m_listColumn->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // A section is made only when it has meetings: Recent is skipped when empty, and every month
    // key comes from a month that holds at least one meeting.
    const QList<Meeting> recent = m_viewModel->recentMeetings();
    if (!recent.isEmpty())
        m_listColumn->addWidget(buildSection(QStringLiteral("Recent"), recent));
    const QMap<int, QList<Meeting>> byMonth = m_viewModel->previousMeetingsByMonth();
    for (int key : m_viewModel->sortedMonthKeys())
        m_listColumn->addWidget(buildSection(MonthKey::title(key), byMonth.value(key)));
    // The new rows come before "Load more" beneath them.
    if (QWidget *content = m_scroll->widget())
        TabOrder::followLayout(content);
    // If the focused meeting is no longer listed, the focus is not given to any other card.
    if (focused) {
        if (MeetingCard *card = cardOf(*focused))
            focusShown(card);
    }
    // This runs after the focus restore, so a pending first-card request still applies to the new
    // list.
    focusCard();
    if (!anchor)
        return;
    // Once the new list is laid out (its range has changed, and the layouts of every part have
    // run); where that card is gone the position stays as it was.
    m_keepingAnchor = connect(bar, &QScrollBar::rangeChanged, this, [this, bar, anchor, anchorOffset] {
        // The connection is dropped at the first range change, so the position is restored only
        // once per build.
        disconnect(m_keepingAnchor);
        QMetaObject::invokeMethod(
            this,
            [this, bar, anchor, anchorOffset] {
                // Continuing the example, if the card's new top is 900, the value becomes 900 −
                // (−20) = 920, which again puts it 20 px above the view.
                if (const MeetingCard *card = cardOf(*anchor))
                    bar->setValue(card->mapTo(m_scroll->widget(), QPoint(0, 0)).y() - anchorOffset);
            },
            Qt::QueuedConnection);
    });
}

void MeetingsListView::focusCard()
{
    // While the page is hidden, showEvent calls this again. After the first success m_focus
    // becomes unchanged, so later rebuilds leave the focus alone. With no card yet, the request
    // waits for a rebuild that brings one.
    if (m_focus != Focus::firstCard || !isVisible())
        return; // when it shows
    // The new list starts at its top: its first card is the first on screen.
    if (MeetingCard *card = m_list->findChild<MeetingCard *>()) {
        focusShown(card);
        m_focus = Focus::unchanged;
    }
}

void MeetingsListView::focusShown(MeetingCard *card)
{
    // A section just made shows when the events come round; the focus needs it shown now.
    QWidget *section = card->parentWidget();
    // WA_WState_ExplicitShowHide marks a widget that was shown or hidden explicitly, so a section
    // hidden on purpose stays hidden. The card comes along with its section as a child that was
    // never hidden.
    if (!section->isVisible() && !section->testAttribute(Qt::WA_WState_ExplicitShowHide))
        section->show();
    card->setFocus(Qt::OtherFocusReason);
}

void MeetingsListView::showFinishingOf(const KeptSpeechRecovery *recovery)
{
    // Each call replaces m_finishing and adds its own connections to that recovery.
    m_finishing = recovery;
    connect(recovery, &KeptSpeechRecovery::recoveringChanged, this, &MeetingsListView::refreshFinishing);
    // A card follows its meeting's recovery to its end: its times, notes and transcript as stored now.
    connect(recovery, &KeptSpeechRecovery::recoveryEnded, this, [this](const QString &meetingId) {
        // The id arrives as text and is parsed into a QUuid; it matches a card only when it parses
        // to that card's meeting id.
        if (cardOf(QUuid(meetingId)))
            Tasks::launch(QStringLiteral("Loading meetings"), m_viewModel->loadMeetings());
    });
    refreshFinishing();
}

void MeetingsListView::refreshFinishing()
{
    // With no recovery set, the finishing mark is cleared on every card.
    for (MeetingCard *card : m_list->findChildren<MeetingCard *>())
        card->setFinishing(m_finishing && m_finishing->isRecovering(card->meeting().id));
}

void MeetingsListView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The base handler runs first, so the widget counts as visible when focusCard checks
    // isVisible.
    focusCard();
}

QWidget *MeetingsListView::buildSection(const QString &title, const QList<Meeting> &meetings)
{
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("section"));
    section->setAccessibleName(title);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(sectionHeader(title));
    for (const Meeting &meeting : meetings) {
        auto *card = new MeetingCard(meeting);
        // New cards take the mark when they are built, since refreshFinishing runs only when the
        // recovery signals.
        card->setFinishing(m_finishing && m_finishing->isRecovering(meeting.id));
        const QString meetingId = JsonWriting::uuidText(meeting.id);
        // The router is the connection's context, so a click after it is destroyed does nothing;
        // the id text is captured by value, once per card.
        connect(card, &MeetingCard::clicked, m_router,
                [router = m_router, meetingId] { router->showMeeting(meetingId, NavigationSource::meetingsList()); });
        column->addWidget(card);
    }
    return section;
}

#include "moc_meetings_list_view.cpp"
