/*
 * Builds and updates the home tab's page: a stacked widget that switches between a loading view
 * and a scrolling column of blocks. Signals from the view model, the app state and the kept-speech
 * recovery drive the refresh methods. refreshTimeline rebuilds the past, ongoing and upcoming
 * sections through keptCard, which reuses a card from m_cards while its JSON record is unchanged
 * and otherwise retires it and makes a new one; upcoming cards sit in per-day group widgets kept
 * by date in m_dayGroups. cameOnScreen and leftScreen start and stop the timers and the company
 * observer, and the two sheets are overlays on the window, tracked by QPointer.
 */
#include "home/home_view.h"

#include "core/app_router.h"
#include "core/app_state.h"
#include "core/date_text.h"
#include "core/diagnostics.h"
#include "core/notification_center.h"
#include "core/tasks.h"
#include "home/add_meeting_view.h"
#include "home/home_view_model.h"
#include "home/meeting_cards.h"
#include "home/upcoming_day_groups.h"
#include "onboarding/account_setup_view.h"
#include "onboarding/email_domain.h"
#include "platform/clock/clock.h"
#include "platform/clock/timer.h"
#include "session/kept_speech_recovery.h"
#include "ui/busy_indicator.h"
#include "ui/card_style.h"
#include "ui/color.h"
#include "ui/focus_ring.h"
#include "ui/font.h"
#include "ui/motion.h"
#include "ui/navigation_title.h"
#include "ui/scroll_area.h"
#include "ui/sheet_overlay.h"
#include "ui/styled_label.h"
#include "ui/surface.h"
#include "ui/symbol_badge.h"
#include "ui/symbol_label.h"
#include "ui/tab_order.h"
#include "ui/text_style.h"
#include "ui/theme_binding.h"
#include "ui/transition.h"

#include "api/json_writer.h"

#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QVBoxLayout>


namespace {

// The now marker shows a short time, so one tick a minute keeps it and the day headings current.
constexpr std::chrono::seconds kClockInterval{60};
constexpr int kPageMargin = 24;
constexpr int kBlockSpacing = 24;
constexpr int kSectionSpacing = 12;
constexpr int kDayGroupSpacing = 8;

// Every text on the page goes through here so that its colour follows the theme through
// StyledLabel.
StyledLabel *label(const QString &text, const QFont &font, const DynamicColor &color)
{
    return (new StyledLabel(text, font))->color(color);
}

// A section's title in capitals.
StyledLabel *sectionHeader(const QString &title)
{
    QFont font = TextStyle::weighted(TextStyle::subheadline(), QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    // The locale's own upper-casing is used rather than QString::toUpper, so letters follow the
    // user's language rules.
    StyledLabel *header = label(QLocale().toUpper(title), font, Color::textSecondary());
    header->setObjectName(QStringLiteral("sectionHeader"));
    return header;
}

// A day group's heading in capitals, with 4 of space above it.
StyledLabel *dayHeader(const QString &title)
{
    QFont font = TextStyle::weighted(TextStyle::caption(), QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    StyledLabel *header = label(QLocale().toUpper(title), font, Color::textTertiary());
    header->setObjectName(QStringLiteral("dayHeader"));
    header->setContentsMargins(0, 4, 0, 0);
    return header;
}

// A margin-free column: the section, day group or card it holds supplies its own padding.
QVBoxLayout *columnOf(QWidget *widget, int spacing)
{
    auto *column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// Makes the column hold exactly these widgets in this order. A widget it holds already moves
// without leaving its parent, so it keeps its focus and hover; what the column held besides is
// taken out (and retired by whoever owns it).
void arrange(QVBoxLayout *column, const QList<QWidget *> &widgets)
{
    // Walks the wanted list by position. A widget already at its slot is left alone; any other is
    // pulled out and inserted at the slot. For example, a column holding [H, A, B] asked for [H,
    // B]: at index 1, A is not B, so B moves to 1, giving [H, B, A], and the loop below takes out
    // A.
    for (int index = 0; index < widgets.size(); ++index) {
        QWidget *widget = widgets.at(index);
        const QLayoutItem *item = column->itemAt(index);
        if (item && item->widget() == widget)
            continue;
        // removeWidget does nothing for a widget the column does not hold, so a newly made card
        // goes straight to insertWidget, which gives it the column's widget as parent.
        column->removeWidget(widget);
        column->insertWidget(index, widget);
    }
    // Everything past the wanted count is leftover. Only the layout item is deleted; the widget
    // stays a child until retire or its owner removes it.
    while (QLayoutItem *item = column->takeAt(widgets.size()))
        delete item;
}

// Removes a widget that is no longer shown. It goes once control is back in the event loop: it
// may be inside one of its own signals.
void retire(QWidget *widget)
{
    if (!widget)
        return;
    // Hidden at once so it leaves the page now, even though deletion waits; any QPointer to it
    // turns null when it is deleted.
    widget->hide();
    widget->deleteLater();
}

// A plain text button whose label is underlined while the screen says so.
QPushButton *textButton(const QString &text, const QFont &font)
{
    auto *button = new QPushButton(text);
    // Named after its text; showMoreButton renames its buttons afterwards.
    button->setObjectName(text);
    button->setFlat(true);
    button->setFont(font);
    button->setCursor(Qt::PointingHandCursor);
    // The %1 in the style sheet is filled with the colour token and redone when the theme changes.
    ThemeBinding::bindStyleSheet(
        button, QStringLiteral("QPushButton { border: none; padding: 5px 8px; color: %1; outline: none; }"),
        {Color::textSecondary()});
    FocusRing::attach(button, 3);
    return button;
}

void setUnderlined(QPushButton *button, bool underlined)
{
    QFont font = button->font();
    font.setUnderline(underlined);
    button->setFont(font);
}

// A shape of fixed size filled with a colour token: the now marker's bar, its dot.
Surface *filledShape(const DynamicColor &fill, QSize size, qreal radius)
{
    auto *shape = new Surface(fill, radius);
    shape->setFixedSize(size);
    return shape;
}

} // namespace

// The view model gets the services it loads from, plus the clock and timers, and is a child of
// this page, so it is deleted with it.
HomeView::HomeView(const AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_viewModel(new HomeViewModel(
          {*context.homeService, *context.meetingsService, *context.calendarMonitor, *context.clock, *context.timers},
          this))
    , m_currentTime(context.clock->now())
{
    setObjectName(QStringLiteral("HomeView"));
    setAutoFillBackground(true);
    ThemeBinding::bindPalette(this, QPalette::Window, Color::appBackground());
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(NavigationTitle::make(QStringLiteral("Today")));
    // Page 0 is the loading view and page 1 the content; refreshLoadState picks the page by these
    // indexes.
    m_stack = new QStackedWidget;
    m_stack->addWidget(buildLoadingView());
    m_stack->addWidget(buildContent());
    page->addWidget(m_stack, 1);

    connect(m_viewModel, &HomeViewModel::loadStateChanged, this, &HomeView::refreshLoadState);
    // A load and a change of the visible counts both end in refreshTimeline, which keeps the
    // unchanged cards.
    connect(m_viewModel, &HomeViewModel::meetingsChanged, this, &HomeView::refreshTimeline);
    connect(m_viewModel, &HomeViewModel::visibleCountsChanged, this, &HomeView::refreshTimeline);
    connect(m_viewModel, &HomeViewModel::addMeetingStateChanged, this, &HomeView::refreshAddMeetingSheet);
    connect(context.appState, &AppState::currentCompanyChanged, this, &HomeView::refreshBanner);
    if (context.keptSpeechRecovery) {
        connect(context.keptSpeechRecovery, &KeptSpeechRecovery::recoveringChanged, this, &HomeView::refreshFinishing);
        // A past meeting's card follows its recovery to its end: its times as stored now.
        connect(context.keptSpeechRecovery, &KeptSpeechRecovery::recoveryEnded, this, [this](const QString &meetingId) {
            // Before buildContent the section does not exist; afterwards this guard lets the
            // signal pass.
            if (!m_pastSection)
                return;
            for (const RecordedMeetingCard *card : m_pastSection->findChildren<RecordedMeetingCard *>()) {
                // The ids are compared as QUuid rather than as text, so different spellings of one
                // id still match. Only a shown card leads to a reload; the loop returns after the
                // first match so the load starts once.
                if (QUuid(card->cardId()) == QUuid(meetingId)) {
                    Tasks::launch(QStringLiteral("Loading the home screen"), m_viewModel->loadMeetings());
                    return;
                }
            }
        });
    }
    // A sign-in from a set-up sheet may bring another account behind the sheet.
    m_shownUserId = context.appState->currentUserId();
    connect(context.appState, &AppState::currentUserChanged, this, [this] {
        const std::optional<QUuid> user = m_context.appState->currentUserId();
        // A null user and the already-shown user are both ignored, so only a real switch of
        // account reloads the page.
        if (!user || user == m_shownUserId)
            return;
        m_shownUserId = user;
        Tasks::launch(QStringLiteral("Loading the home screen"), m_viewModel->reloadForNewAccount());
    });
    // The first state is drawn before any signal arrives; refreshLoadState also runs
    // refreshTimeline.
    refreshBanner();
    refreshLoadState();
    appear();
}

void HomeView::cameOnScreen()
{
    // On screen: the refresh, the clock of the now marker, the company observer and a load.
    m_viewModel->startRefreshTimer();
    // Ticks once right away, because the timer's first timeout comes only after a full minute.
    handleClockTick();
    // The timer is made on the first appearance only and restarted on each later one.
    if (!m_timeUpdateTimer) {
        m_timeUpdateTimer = m_context.timers->makeTimer();
        connect(m_timeUpdateTimer.get(), &Timer::timeout, this, &HomeView::handleClockTick);
    }
    m_timeUpdateTimer->start(kClockInterval);
    // The connection is kept so leftScreen can disconnect it. The handler captures the view model
    // and not the page.
    m_companyDidChangeObserver = m_context.notificationCenter->observe(
        NotificationCenter::kCompanyDidChange, this, [viewModel = m_viewModel](const QVariantMap &) {
            Tasks::launch(QStringLiteral("Loading the home screen"), viewModel->loadMeetings());
        });
    Tasks::launch(QStringLiteral("Loading the home screen"), m_viewModel->loadMeetings());
}

void HomeView::leftScreen()
{
    // Stops what cameOnScreen started, though the content and cards stay as they are for the next
    // appearance.
    m_viewModel->stopRefreshTimer();
    m_timeUpdateTimer->stop();
    disconnect(m_companyDidChangeObserver);
}

HomeView::~HomeView()
{
    // The view model is a child of this page; its refresh is stopped here before the children are
    // deleted.
    m_viewModel->stopRefreshTimer();
    // The sheets lie over the whole window, not inside this page.
    delete m_addMeetingSheet;
    delete m_accountSetupSheet;
}

QWidget *HomeView::buildLoadingView()
{
    auto *loading = new QWidget;
    loading->setObjectName(QStringLiteral("loadingView"));
    loading->setAutoFillBackground(true);
    ThemeBinding::bindPalette(loading, QPalette::Window, Color::appBackground());
    auto *column = new QVBoxLayout(loading);
    column->setSpacing(16);
    column->addStretch();
    auto *spinner = new BusyIndicator(29);
    spinner->setColor(Color::accentPrimary());
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    column->addWidget(label(QStringLiteral("Loading meetings..."), Font::bodyMedium(), Color::textSecondary()), 0,
                      Qt::AlignHCenter);
    column->addStretch();
    return loading;
}

QWidget *HomeView::buildContent()
{
    auto *scroll = new ScrollArea;
    scroll->setObjectName(QStringLiteral("homeContent"));
    m_content = new QWidget;
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    column->setSpacing(kBlockSpacing);

    // The "Show more" buttons are made before the sections, because each section takes the
    // button's holder as one of its parts.
    m_banner = buildDemoBanner();
    m_errorBox = buildErrorBox();
    m_calendarNotice = buildCalendarNotice();
    m_showMorePast = showMoreButton(QStringLiteral("chevron.up"));
    connect(m_showMorePast, &QPushButton::clicked, this, &HomeView::showMorePastMeetings);
    m_showMoreUpcoming = showMoreButton(QStringLiteral("chevron.down"));
    connect(m_showMoreUpcoming, &QPushButton::clicked, this, &HomeView::showMoreUpcomingMeetings);
    m_pastSection = buildSection(QStringLiteral("Previous Meetings"), m_showMorePast->parentWidget(), nullptr);
    m_ongoingSection = buildSection(QStringLiteral("Ongoing Meeting"), nullptr, nullptr);
    m_nowMarker = buildNowMarker();
    m_upcomingSection = buildSection(QStringLiteral("Upcoming Meetings"), nullptr, m_showMoreUpcoming->parentWidget());
    m_emptyState = buildEmptyState();
    // The order of this list is the order of the blocks on the page from top to bottom.
    for (QWidget *block : {m_banner, m_errorBox, m_calendarNotice, m_pastSection, m_ongoingSection, m_nowMarker,
                           m_upcomingSection, m_emptyState})
        column->addWidget(block);
    column->addWidget(buildAddMeetingButton());
    // The stretch keeps the blocks at the top when they are shorter than the scroll area.
    column->addStretch();
    scroll->setContent(m_content);
    return scroll;
}

QWidget *HomeView::buildSection(const QString &title, QWidget *before, QWidget *after)
{
    auto *section = new QWidget;
    // The object name is the title, so each section can be told apart by name.
    section->setObjectName(title);
    QVBoxLayout *column = columnOf(section, kSectionSpacing);
    // The header is always item 0. The arrange methods read it back with itemAt(0) and keep it
    // first.
    column->addWidget(sectionHeader(title));
    // A null part is skipped, so the ongoing section holds only its header until cards arrive.
    for (QWidget *part : {before, after}) {
        if (part)
            column->addWidget(part);
    }
    return section;
}

QWidget *HomeView::buildDemoBanner()
{
    auto *banner = (new Surface(Color::cardBackground(), 16))
                       ->withCardStyle(CardStyle::shadowMedium())
                       ->withOutline(Color::accentPrimary().withOpacity(0.2), 1);
    banner->setObjectName(QStringLiteral("demoWorkspaceBanner"));
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(16);
    row->addWidget(new SymbolBadge({QStringLiteral("sparkles"), 20, Color::accentPrimary(), Color::accentSubtle(), 40}),
                   0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(label(QStringLiteral("You're in a demo workspace"), TextStyle::headline(), Color::textPrimary()));
    texts->addWidget(label(QStringLiteral("Connect your real meetings and company when you're ready"),
                           TextStyle::subheadline(), Color::textSecondary())
                         ->wrapped());
    row->addLayout(texts, 1);
    // The button's name is its text, like the other text buttons.
    auto *setUp = new QPushButton(QStringLiteral("Set up my company"));
    setUp->setObjectName(QStringLiteral("Set up my company"));
    setUp->setFont(TextStyle::weighted(TextStyle::callout(), QFont::Medium));
    setUp->setCursor(Qt::PointingHandCursor);
    ThemeBinding::bindStyleSheet(setUp,
                                 QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                                " border-radius: 12px; padding: 8px 16px; outline: none; }"),
                                 {Color::accentPrimary()});
    FocusRing::attach(setUp, 12);
    // The button's click leads to handleSetUpCompany, which picks the kind of set-up sheet.
    connect(setUp, &QPushButton::clicked, this, &HomeView::handleSetUpCompany);
    row->addWidget(setUp, 0, Qt::AlignVCenter);
    return banner;
}

QWidget *HomeView::buildErrorBox()
{
    auto *box = (new Surface(Color::danger().withOpacity(0.1), 12))->withOutline(Color::danger().withOpacity(0.3), 1);
    box->setObjectName(QStringLiteral("errorBox"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    row->addWidget(new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), 14, Color::danger()), 0,
                   Qt::AlignVCenter);
    // The label starts empty; refreshLoadState fills it with the view model's error message and
    // shows or hides the box.
    m_errorText = label(QString(), TextStyle::callout(), Color::danger())->wrapped();
    m_errorText->setObjectName(QStringLiteral("errorText"));
    row->addWidget(m_errorText, 1);
    return box;
}

QWidget *HomeView::buildCalendarNotice()
{
    auto *notice = (new Surface(Color::cardBackground(), 12))
                       ->withCardStyle(CardStyle::shadowMedium())
                       ->withOutline(Color::borderPrimary(), 1);
    notice->setObjectName(QStringLiteral("calendarNotConnected"));
    auto *row = new QHBoxLayout(notice);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(12);
    row->addWidget(new SymbolLabel(QStringLiteral("calendar.badge.exclamationmark"), 48, Color::textSecondary()), 0,
                   Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(label(QStringLiteral("Calendar Not Connected"),
                           TextStyle::weighted(TextStyle::title3(), QFont::DemiBold), Color::textPrimary()));
    texts->addWidget(label(QStringLiteral("Connect your calendar in settings to see your meetings."),
                           TextStyle::callout(), Color::textSecondary())
                         ->wrapped());
    row->addLayout(texts, 1);
    return notice;
}

QWidget *HomeView::buildNowMarker()
{
    auto *marker = new QWidget;
    marker->setObjectName(QStringLiteral("nowMarker"));
    auto *row = new QHBoxLayout(marker);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(12);
    // The bar at the left edge, 3 wide and 32 high with fully rounded ends.
    row->addWidget(filledShape(Color::success(), QSize(3, 32), 1.5));

    auto *pill = (new Surface(Color::cardBackground().withOpacity(0.8), 16))->withOutline(Color::borderPrimary(), 1);
    auto *pillRow = new QHBoxLayout(pill);
    pillRow->setContentsMargins(12, 6, 12, 6);
    pillRow->setSpacing(6);
    pillRow->addWidget(filledShape(Color::success(), QSize(8, 8), 4), 0, Qt::AlignVCenter);
    pillRow->addWidget(label(QStringLiteral("Now"), TextStyle::weighted(TextStyle::caption(), QFont::DemiBold),
                             Color::textSecondary()));
    // The time is filled on each clock tick and on each refreshTimeline.
    m_nowTime = label(QString(), TextStyle::caption(), Color::textTertiary());
    m_nowTime->setObjectName(QStringLiteral("nowTime"));
    pillRow->addWidget(m_nowTime);
    row->addWidget(pill);

    // A 1-high line given stretch 1, so it fills the rest of the row after the pill.
    auto *line = new Surface(Color::borderTertiary(), 0);
    line->setFixedHeight(1);
    row->addWidget(line, 1, Qt::AlignVCenter);
    return marker;
}

QWidget *HomeView::buildEmptyState()
{
    auto *empty = new QWidget;
    empty->setObjectName(QStringLiteral("emptyState"));
    auto *column = new QVBoxLayout(empty);
    column->setContentsMargins(40, 40, 40, 40);
    column->setSpacing(12);
    column->addWidget(new SymbolLabel(QStringLiteral("calendar"), 48, Color::textTertiary()), 0, Qt::AlignHCenter);
    column->addWidget(label(QStringLiteral("No meetings scheduled"), TextStyle::headline(), Color::textSecondary()), 0,
                      Qt::AlignHCenter);
    column->addWidget(
        label(QStringLiteral("Your upcoming meetings will appear here"), TextStyle::callout(), Color::textTertiary()),
        0, Qt::AlignHCenter);
    return empty;
}

QWidget *HomeView::buildAddMeetingButton()
{
    // refreshTimeline shows or hides this holder, not the button, so the row's top margin goes
    // with it.
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("addMeetingRow"));
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 16, 0, 0);
    m_addMeetingButton =
        textButton(QStringLiteral("Add meeting manually"), TextStyle::weighted(TextStyle::caption(), QFont::Medium));
    ThemeBinding::bindIcon(m_addMeetingButton, QStringLiteral("plus"), 10, Color::textSecondary());
    // Hover over this button reaches eventFilter, which underlines it while the pointer is over
    // it.
    m_addMeetingButton->installEventFilter(this);
    connect(m_addMeetingButton, &QPushButton::clicked, this, &HomeView::openAddMeetingSheet);
    row->addWidget(m_addMeetingButton);
    row->addStretch();
    return holder;
}

QPushButton *HomeView::showMoreButton(const QString &chevron)
{
    QPushButton *button =
        textButton(QStringLiteral("Show more"), TextStyle::weighted(TextStyle::caption(), QFont::Medium));
    // The object name follows the chevron: up belongs to the past list, which grows upward, and
    // down to the upcoming list.
    button->setObjectName(chevron == QLatin1String("chevron.up") ? QStringLiteral("showMorePast")
                                                                 : QStringLiteral("showMoreUpcoming"));
    // The chevron after the text.
    button->setLayoutDirection(Qt::RightToLeft);
    ThemeBinding::bindIcon(button, chevron, 10, Color::textSecondary());
    button->installEventFilter(this);

    // The holder centres the button between stretches. The caller reaches the holder as the
    // button's parentWidget and places it in a section.
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 8, 0, 0);
    row->addStretch();
    row->addWidget(button);
    row->addStretch();
    return button;
}

HomeCard *HomeView::keptCard(QHash<QString, KeptCard> &kept, const QString &key, const QByteArray &record,
                             const std::function<HomeCard *()> &make)
{
    // Two records of one identity in a list get a card each.
    QString unique = key;
    // Keys already used in this pass get '#' appended until free. For example, two past meetings
    // with id X become "past:X" and "past:X#", and the next pass finds each card under the same
    // key.
    while (kept.contains(unique))
        unique += QLatin1Char('#');
    // The card is taken out of m_cards. Whatever is still in m_cards when refreshTimeline has run
    // all three sections was not wanted, and is retired there.
    KeptCard shown = m_cards.take(unique);
    // A card is remade when none was kept, when it was deleted, or when the record's JSON differs
    // in any way.
    if (!shown.card || shown.record != record) {
        retire(shown.card);
        shown = {make(), record};
        // A new card takes over the current hover highlight so a remake under the pointer keeps
        // it.
        shown.card->setHighlighted(m_hoveredCardId == shown.card->cardId());
        connect(shown.card, &HomeCard::hoverChanged, this, &HomeView::handleCardHover);
    }
    kept.insert(unique, shown);
    return shown.card;
}

void HomeView::arrangePastSection(QHash<QString, KeptCard> &kept)
{
    auto *column = static_cast<QVBoxLayout *>(m_pastSection->layout());
    QWidget *more = m_showMorePast->parentWidget();
    // The button stands above the list it extends.
    QList<QWidget *> parts{column->itemAt(0)->widget(), more};
    // Only the visible slice of past meetings gets cards; the rest wait for "Show more".
    for (const Meeting &meeting : m_viewModel->visiblePastMeetings()) {
        parts.append(keptCard(kept, QStringLiteral("past:") + meeting.id.toString(), toJsonText(meeting),
                              [&] { return new RecordedMeetingCard(meeting, m_context.router); }));
    }
    arrange(column, parts);
    // For example, with 12 past meetings and 5 visible the button shows; after two presses 15 are
    // visible and it hides.
    more->setVisible(m_viewModel->pastMeetings().size() > m_viewModel->visiblePastCount());
    // Runs after arrange so new cards also get their finishing state.
    refreshFinishing();
}

void HomeView::refreshFinishing()
{
    const KeptSpeechRecovery *recovery = m_context.keptSpeechRecovery;
    // Without a recovery object every card is set to not finishing.
    for (RecordedMeetingCard *card : m_pastSection->findChildren<RecordedMeetingCard *>())
        card->setFinishing(recovery && recovery->isRecovering(QUuid(card->cardId())));
}

void HomeView::arrangeOngoingSection(QHash<QString, KeptCard> &kept)
{
    auto *column = static_cast<QVBoxLayout *>(m_ongoingSection->layout());
    QList<QWidget *> parts{column->itemAt(0)->widget()};
    // At most one ongoing event, so the section holds its header and zero or one card.
    if (const std::optional<CalendarEvent> &ongoing = m_viewModel->ongoing()) {
        parts.append(keptCard(kept, QStringLiteral("ongoing:") + ongoing->eventId, toJsonText(*ongoing), [&] {
            return new CalendarEventCard(*ongoing, CalendarEventCard::Variant::ongoing, m_context.router);
        }));
    }
    arrange(column, parts);
}

void HomeView::arrangeUpcomingSection(QHash<QString, KeptCard> &kept)
{
    auto *column = static_cast<QVBoxLayout *>(m_upcomingSection->layout());
    QWidget *more = m_showMoreUpcoming->parentWidget();
    QList<QWidget *> parts{column->itemAt(0)->widget()};
    // Collects this pass's day groups by date and replaces m_dayGroups at the end.
    QMap<QDate, QPointer<QWidget>> dayGroups;
    for (const UpcomingDayGroup &group : groupUpcomingByDay(m_viewModel->visibleUpcomingMeetings())) {
        // A day that is still shown keeps its group widget, so its cards and heading do not move;
        // whatever remains in m_dayGroups after the loop is unused.
        QPointer<QWidget> dayGroup = m_dayGroups.take(group.day);
        if (!dayGroup) {
            dayGroup = new QWidget;
            dayGroup->setObjectName(QStringLiteral("dayGroup"));
            // The heading starts empty; refreshDayHeaders writes its text, which depends on the
            // current time.
            columnOf(dayGroup, kDayGroupSpacing)->addWidget(dayHeader(QString()));
        }
        auto *days = static_cast<QVBoxLayout *>(dayGroup->layout());
        // The day's header stays at item 0 of its column, ahead of the cards.
        QList<QWidget *> cards{days->itemAt(0)->widget()};
        for (const CalendarEvent &event : group.events) {
            cards.append(keptCard(kept, QStringLiteral("upcoming:") + event.eventId, toJsonText(event), [&] {
                return new CalendarEventCard(event, CalendarEventCard::Variant::upcoming, m_context.router);
            }));
        }
        arrange(days, cards);
        dayGroups.insert(group.day, dayGroup);
        parts.append(dayGroup);
    }
    // The button stands below the list it extends.
    parts.append(more);
    arrange(column, parts);
    // Done after arrange, so every group still wanted has already been taken out of m_dayGroups.
    for (const QPointer<QWidget> &unused : std::as_const(m_dayGroups))
        retire(unused);
    m_dayGroups = dayGroups;
    more->setVisible(m_viewModel->upcomingMeetings().size() > m_viewModel->visibleUpcomingCount());
    // The heading count depends on how many days remain, so it runs after m_dayGroups is replaced.
    refreshDayHeaders();
}

void HomeView::refreshDayHeaders()
{
    // A single day of events needs no heading.
    for (auto group = m_dayGroups.cbegin(); group != m_dayGroups.cend(); ++group) {
        // A group already deleted leaves a null QPointer, which is skipped.
        if (!group.value())
            continue;
        auto *header = static_cast<QLabel *>(group.value()->layout()->itemAt(0)->widget());
        // The text is worked out from the date and m_currentTime, so a clock tick past midnight
        // can change it.
        header->setText(QLocale().toUpper(dayHeaderTitle(group.key(), m_currentTime)));
        // For example, events today and tomorrow show both headings; events only today show none.
        header->setVisible(m_dayGroups.size() >= 2);
    }
}

void HomeView::showMorePastMeetings()
{
    // The count grows by kShowMorePast; the view model's signal then rebuilds the section.
    animateShowMore(m_pastSection,
                    [this] { m_viewModel->setVisiblePastCount(m_viewModel->visiblePastCount() + kShowMorePast); });
}

void HomeView::showMoreUpcomingMeetings()
{
    animateShowMore(m_upcomingSection, [this] {
        m_viewModel->setVisibleUpcomingCount(m_viewModel->visibleUpcomingCount() + kShowMoreUpcoming);
    });
}

void HomeView::animateShowMore(QWidget *section, const std::function<void()> &showMore)
{
    // The revealed cards (or days of them) open their room as they fade in; what was shown stays
    // as it is, the focused button included.
    const QList<QWidget *> shown = section->findChildren<QWidget *>();
    // Every widget in the section before the change, with the section itself, so the climb below
    // stops at the section.
    QSet<QWidget *> before(shown.cbegin(), shown.cend());
    before.insert(section);
    // Cards made while showMore runs are new; cards kept by keptCard were already in the section
    // and are left alone.
    showMore();
    // Each new card's highest new ancestor (a new day of cards, or the card itself).
    QList<QWidget *> revealed;
    for (HomeCard *card : section->findChildren<HomeCard *>()) {
        if (before.contains(card))
            continue;
        QWidget *top = card;
        // Climbs while the parent is new. For example, two new cards in a new day group both reach
        // that group, which is revealed once.
        while (!before.contains(top->parentWidget()))
            top = top->parentWidget();
        if (!revealed.contains(top))
            revealed.append(top);
    }
    for (QWidget *widget : std::as_const(revealed))
        Transition::reveal(widget, Motion::easeInOut(kShowMoreMilliseconds));
}

void HomeView::openAddMeetingSheet()
{
    // Only the view model's flag is set; refreshAddMeetingSheet opens the sheet when the flag
    // changes.
    m_viewModel->setShowingAddMeetingSheet(true);
}

void HomeView::handleSetUpCompany()
{
    const std::optional<User> &user = m_context.appState->currentUser();
    // Without a user there is no address to choose by, so nothing opens.
    if (!user) {
        Diagnostics::print(QStringLiteral("No user email found"));
        return;
    }
    openAccountSetupSheet(isWorkEmailAddress(user->email));
}

void HomeView::openAccountSetupSheet(bool workAccount)
{
    // A second press while a sheet is open does nothing.
    if (m_accountSetupSheet)
        return;
    auto *sheet = new AccountSetupView(
        workAccount ? AccountSetupView::Kind::workAccount : AccountSetupView::Kind::personalAccount, m_context);
    // The overlay is a child of the window, so it covers the whole window rather than this page.
    m_accountSetupSheet = new SheetOverlay(sheet, window());
    connect(sheet, &AccountSetupView::dismissRequested, m_accountSetupSheet, &SheetOverlay::dismiss);
    // Closed means closed at once, though the overlay goes a moment later.
    connect(m_accountSetupSheet, &SheetOverlay::dismissed, this, [this] { m_accountSetupSheet = nullptr; });
}

void HomeView::refreshAddMeetingSheet()
{
    const bool showing = m_viewModel->showingAddMeetingSheet();
    // Opens only on a false-to-true change of the flag; a repeated signal with the same flag does
    // nothing.
    if (showing && !m_addMeetingSheet) {
        // Every presentation starts from a new form.
        m_addMeetingSheet = new SheetOverlay(new AddMeetingView(m_viewModel, m_context.clock->now()), window());
    } else if (!showing && m_addMeetingSheet) {
        // Closed at once, so the sheet can open again before the overlay has gone.
        std::exchange(m_addMeetingSheet, nullptr)->dismiss();
    }
}

bool HomeView::eventFilter(QObject *watched, QEvent *event)
{
    // Only Enter and Leave are looked at, and the event always goes on to the base class, so the
    // buttons still get their events.
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        const bool entering = event->type() == QEvent::Enter;
        if (watched == m_addMeetingButton)
            setAddMeetingHover(entering);
        else if (watched == m_showMorePast || watched == m_showMoreUpcoming)
            setShowMoreHover(entering);
    }
    return QWidget::eventFilter(watched, event);
}

void HomeView::handleCardHover(const QString &cardId, bool hovering)
{
    // One hovered id for the whole page: a card's leave clears it, and a card's enter replaces it.
    m_hoveredCardId = hovering ? std::optional<QString>(cardId) : std::nullopt;
    for (const KeptCard &shown : std::as_const(m_cards)) {
        // A card deleted since the last arrangement leaves a null pointer, which is skipped.
        if (shown.card)
            shown.card->setHighlighted(m_hoveredCardId == shown.card->cardId());
    }
}

void HomeView::handleClockTick()
{
    // Also read by refreshDayHeaders and refreshTimeline, which both show times from it.
    m_currentTime = m_context.clock->now();
    m_nowTime->setText(DateText::shortTime(m_currentTime));
    refreshDayHeaders();
}

void HomeView::setShowMoreHover(bool hovering)
{
    // One flag for both buttons: hovering either underlines both.
    m_showMoreHover = hovering;
    // Both buttons share one flag, so they are always set the same way.
    setUnderlined(m_showMorePast, hovering);
    setUnderlined(m_showMoreUpcoming, hovering);
}

void HomeView::refreshShowMoreHover()
{
    // A button that moved away from the pointer, or went, is no longer hovered.
    const auto hovered = [](const QPushButton *button) {
        // A hidden button counts as not hovered. Otherwise the button counts as hovered when the
        // cursor's position, mapped into it, falls inside its rect.
        return button->isVisible() && button->rect().contains(button->mapFromGlobal(QCursor::pos()));
    };
    // Works from the cursor's position, since a button that moves under a still pointer gets no
    // Enter or Leave.
    setShowMoreHover(hovered(m_showMorePast) || hovered(m_showMoreUpcoming));
}

void HomeView::setAddMeetingHover(bool hovering)
{
    m_addMeetingHover = hovering;
    setUnderlined(m_addMeetingButton, hovering);
}

void HomeView::refreshLoadState()
{
    // 0 is the loading view and 1 the content, in the order the constructor added them.
    m_stack->setCurrentIndex(m_viewModel->isLoading() ? 0 : 1);
    const std::optional<QString> &error = m_viewModel->errorMessage();
    m_errorBox->setVisible(error.has_value());
    // Without an error the text is emptied as well as the box hidden.
    m_errorText->setText(error.value_or(QString()));
    m_calendarNotice->setVisible(!m_viewModel->hasCalendarAccess());
    refreshTimeline();
}

void HomeView::refreshBanner()
{
    const std::optional<Company> &company = m_context.appState->currentCompany();
    // The banner shows only for a current company of the demo sandbox type; with no company it
    // hides.
    m_banner->setVisible(company && company->type == CompanyType::demoSandbox);
}

void HomeView::refreshTimeline()
{
    const bool access = m_viewModel->hasCalendarAccess();
    // Read before the sections are rebuilt; they decide which blocks are visible below.
    const bool hasPast = !m_viewModel->pastMeetings().isEmpty();
    const bool hasOngoing = m_viewModel->ongoing().has_value();
    const bool hasUpcoming = !m_viewModel->upcomingMeetings().isEmpty();

    QHash<QString, KeptCard> kept;
    // All three sections share one kept hash, so a key is used once across the page.
    arrangePastSection(kept);
    arrangeOngoingSection(kept);
    arrangeUpcomingSection(kept);
    // Every card not taken by keptCard in this pass is retired; the kept ones become m_cards.
    for (const KeptCard &unused : std::as_const(m_cards))
        retire(unused.card);
    m_cards = kept;
    m_pastSection->setVisible(access && hasPast);
    m_ongoingSection->setVisible(access && hasOngoing);
    m_nowMarker->setVisible(access);
    m_nowTime->setText(DateText::shortTime(m_currentTime));
    m_upcomingSection->setVisible(access && hasUpcoming);
    // The empty state shows only with calendar access and no past, ongoing or upcoming meetings.
    m_emptyState->setVisible(access && !hasUpcoming && !hasOngoing && !hasPast);
    m_addMeetingButton->parentWidget()->setVisible(access);
    // Cards and buttons may have moved under the pointer, so hover is worked out again.
    refreshShowMoreHover();
    // The rows come and go as meetings arrive: Tab follows the page from top to bottom.
    TabOrder::followLayout(m_content);
    // Each rebuild may have brought the awaited card, so the pending focus is tried again.
    focusPendingPrep();
}

void HomeView::focusPrepOnceShown(const QString &eventId)
{
    // Replaces any earlier pending event, then tries at once in case the card is already shown.
    m_prepToFocus = eventId;
    focusPendingPrep();
}

void HomeView::focusPendingPrep()
{
    if (!m_prepToFocus)
        return;
    for (const KeptCard &shown : std::as_const(m_cards)) {
        // Matched by card id only, so the first kept card with that id, in any section, is used.
        if (!shown.card || shown.card->cardId() != *m_prepToFocus)
            continue;
        auto *prep = shown.card->findChild<QWidget *>(QStringLiteral("Prep"));
        // The card is there but its "Prep" is missing or hidden: the request stays pending for the
        // next rebuild.
        if (!prep || !prep->isVisible())
            return;
        // Cleared before setting focus, so later rebuilds do not move the focus again.
        m_prepToFocus.reset();
        prep->setFocus(Qt::OtherFocusReason);
        return;
    }
}

#include "moc_home_view.cpp"
