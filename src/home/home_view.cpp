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
#include "onboarding/email_domain.h"
#include "onboarding/account_setup_view.h"
#include "platform/clock/clock.h"
#include "platform/clock/timer.h"
#include "ui/busy_indicator.h"
#include "ui/card_style.h"
#include "ui/color.h"
#include "ui/focus_ring.h"
#include "ui/font.h"
#include "ui/scroll_bar_style.h"
#include "ui/sheet_overlay.h"
#include "ui/styled_label.h"
#include "ui/surface.h"
#include "ui/symbol_badge.h"
#include "ui/symbol_label.h"
#include "ui/text_style.h"
#include "ui/theme_binding.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr std::chrono::seconds kClockInterval{60};
constexpr int kPageMargin = 24;
constexpr int kBlockSpacing = 24;
constexpr int kSectionSpacing = 12;
constexpr int kDayGroupSpacing = 8;

StyledLabel *label(const QString &text, const QFont &font, const DynamicColor &color)
{
    return (new StyledLabel(text, font))->color(color);
}

// A section's title in capitals.
StyledLabel *sectionHeader(const QString &title)
{
    QFont font = TextStyle::weighted(TextStyle::subheadline(), QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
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

QVBoxLayout *columnOf(QWidget *widget, int spacing)
{
    auto *column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// Empties a section. Its widgets go once control is back in the event loop: a "Show more"
// button is still inside its click when the section is built again.
void clear(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        else if (QLayout *inner = item->layout())
            clear(inner);
        delete item;
    }
}

// A plain text button whose label is underlined while the screen says so.
QPushButton *textButton(const QString &text, const QFont &font)
{
    auto *button = new QPushButton(text);
    button->setObjectName(text);
    button->setFlat(true);
    button->setFont(font);
    button->setCursor(Qt::PointingHandCursor);
    ThemeBinding::bindStyleSheet(button, QStringLiteral("QPushButton { border: none; padding: 0; color: %1; outline: none; }"),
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

HomeView::HomeView(const AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_viewModel(new HomeViewModel({*context.homeService, *context.meetingsService, *context.calendarMonitor,
                                     *context.clock, *context.timers},
                                    this))
    , m_currentTime(context.clock->now())
{
    setObjectName(QStringLiteral("HomeView"));
    setAutoFillBackground(true);
    ThemeBinding::bindPalette(this, QPalette::Window, Color::appBackground());
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto *title = label(QStringLiteral("Today"), Font::heading2(), Color::textPrimary());
    title->setObjectName(QStringLiteral("navigationTitle"));
    title->setContentsMargins(kPageMargin, 0, kPageMargin, 8);
    page->addWidget(title);
    m_stack = new QStackedWidget;
    m_stack->addWidget(buildLoadingView());
    m_stack->addWidget(buildContent());
    page->addWidget(m_stack, 1);

    connect(m_viewModel, &HomeViewModel::loadStateChanged, this, &HomeView::refreshLoadState);
    connect(m_viewModel, &HomeViewModel::meetingsChanged, this, &HomeView::refreshTimeline);
    connect(m_viewModel, &HomeViewModel::visibleCountsChanged, this, &HomeView::refreshTimeline);
    connect(m_viewModel, &HomeViewModel::addMeetingStateChanged, this, &HomeView::refreshAddMeetingSheet);
    connect(context.appState, &AppState::currentCompanyChanged, this, &HomeView::refreshBanner);
    // A sign-in from a set-up sheet may bring another account behind the sheet.
    m_shownUserId = context.appState->currentUserId();
    connect(context.appState, &AppState::currentUserChanged, this, [this] {
        const std::optional<QUuid> user = m_context.appState->currentUserId();
        if (!user || user == m_shownUserId)
            return;
        m_shownUserId = user;
        Tasks::launch(QStringLiteral("Loading the home screen"), m_viewModel->reloadForNewAccount());
    });
    context.notificationCenter->observe(NotificationCenter::kCompanyDidChange, this,
                                        [viewModel = m_viewModel](const QVariantMap &) {
                                            Tasks::launch(QStringLiteral("Loading the home screen"), viewModel->loadMeetings());
                                        });

    // On screen: the refresh, the clock of the now marker, and the first load.
    m_viewModel->startRefreshTimer();
    m_currentTime = context.clock->now();
    m_timeUpdateTimer = context.timers->makeTimer();
    connect(m_timeUpdateTimer.get(), &Timer::timeout, this, &HomeView::handleClockTick);
    m_timeUpdateTimer->start(kClockInterval);
    refreshBanner();
    refreshLoadState();
    Tasks::launch(QStringLiteral("Loading the home screen"), m_viewModel->loadMeetings());
}

HomeView::~HomeView()
{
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
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("homeContent"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBarStyle::applyTo(scroll->verticalScrollBar());
    m_content = new QWidget;
    m_content->setAutoFillBackground(true);
    ThemeBinding::bindPalette(m_content, QPalette::Window, Color::appBackground());
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    column->setSpacing(kBlockSpacing);

    m_banner = buildDemoBanner();
    m_errorBox = buildErrorBox();
    m_calendarNotice = buildCalendarNotice();
    m_pastSection = new QWidget;
    m_pastSection->setObjectName(QStringLiteral("Previous Meetings"));
    columnOf(m_pastSection, kSectionSpacing);
    m_ongoingSection = new QWidget;
    m_ongoingSection->setObjectName(QStringLiteral("Ongoing Meeting"));
    columnOf(m_ongoingSection, kSectionSpacing);
    m_nowMarker = buildNowMarker();
    m_upcomingSection = new QWidget;
    m_upcomingSection->setObjectName(QStringLiteral("Upcoming Meetings"));
    columnOf(m_upcomingSection, kSectionSpacing);
    m_emptyState = buildEmptyState();
    for (QWidget *block : {m_banner, m_errorBox, m_calendarNotice, m_pastSection, m_ongoingSection, m_nowMarker,
                           m_upcomingSection, m_emptyState})
        column->addWidget(block);
    column->addWidget(buildAddMeetingButton());
    column->addStretch();
    scroll->setWidget(m_content);
    return scroll;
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
    row->addWidget(new SymbolBadge({QStringLiteral("sparkles"), 20, Color::accentPrimary(), Color::accentSubtle(), 40}), 0,
                   Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(label(QStringLiteral("You're in a demo workspace"), TextStyle::headline(), Color::textPrimary()));
    texts->addWidget(label(QStringLiteral("Connect your real meetings and company when you're ready"),
                           TextStyle::subheadline(), Color::textSecondary())
                         ->wrapped());
    row->addLayout(texts, 1);
    auto *setUp = new QPushButton(QStringLiteral("Set up my company"));
    setUp->setObjectName(QStringLiteral("Set up my company"));
    setUp->setFont(TextStyle::weighted(TextStyle::callout(), QFont::Medium));
    setUp->setCursor(Qt::PointingHandCursor);
    ThemeBinding::bindStyleSheet(setUp,
                                 QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                                " border-radius: 12px; padding: 8px 16px; outline: none; }"),
                                 {Color::accentPrimary()});
    FocusRing::attach(setUp, 12);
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
    row->addWidget(new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), 14, Color::danger()), 0, Qt::AlignVCenter);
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
    texts->addWidget(label(QStringLiteral("Calendar Not Connected"), TextStyle::weighted(TextStyle::title3(), QFont::DemiBold),
                           Color::textPrimary()));
    texts->addWidget(label(QStringLiteral("Connect your calendar in settings to see your meetings."), TextStyle::callout(),
                           Color::textSecondary())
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
    row->addWidget(filledShape(Color::success(), QSize(3, 32), 1.5));

    auto *pill = (new Surface(Color::cardBackground().withOpacity(0.8), 16))->withOutline(Color::borderPrimary(), 1);
    auto *pillRow = new QHBoxLayout(pill);
    pillRow->setContentsMargins(12, 6, 12, 6);
    pillRow->setSpacing(6);
    pillRow->addWidget(filledShape(Color::success(), QSize(8, 8), 4), 0, Qt::AlignVCenter);
    pillRow->addWidget(label(QStringLiteral("Now"), TextStyle::weighted(TextStyle::caption(), QFont::DemiBold), Color::textSecondary()));
    m_nowTime = label(QString(), TextStyle::caption(), Color::textTertiary());
    m_nowTime->setObjectName(QStringLiteral("nowTime"));
    pillRow->addWidget(m_nowTime);
    row->addWidget(pill);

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
    column->addWidget(label(QStringLiteral("Your upcoming meetings will appear here"), TextStyle::callout(), Color::textTertiary()),
                      0, Qt::AlignHCenter);
    return empty;
}

QWidget *HomeView::buildAddMeetingButton()
{
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("addMeetingRow"));
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 16, 0, 0);
    m_addMeetingButton = textButton(QStringLiteral("Add meeting manually"), TextStyle::weighted(TextStyle::caption(), QFont::Medium));
    ThemeBinding::bindIcon(m_addMeetingButton, QStringLiteral("plus"), 10, Color::textSecondary());
    m_addMeetingButton->installEventFilter(this);
    connect(m_addMeetingButton, &QPushButton::clicked, this, &HomeView::openAddMeetingSheet);
    row->addWidget(m_addMeetingButton);
    row->addStretch();
    return holder;
}

QWidget *HomeView::showMoreButton(const QString &chevron)
{
    QPushButton *button = textButton(QStringLiteral("Show more"), TextStyle::weighted(TextStyle::caption(), QFont::Medium));
    button->setObjectName(chevron == QLatin1String("chevron.up") ? QStringLiteral("showMorePast")
                                                                  : QStringLiteral("showMoreUpcoming"));
    // The chevron after the text.
    button->setLayoutDirection(Qt::RightToLeft);
    ThemeBinding::bindIcon(button, chevron, 10, Color::textSecondary());
    setUnderlined(button, m_showMoreHover);
    button->installEventFilter(this);
    m_showMoreButtons.append(button);

    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 8, 0, 0);
    row->addStretch();
    row->addWidget(button);
    row->addStretch();
    return holder;
}

void HomeView::addCard(QVBoxLayout *layout, HomeCard *card)
{
    card->setHighlighted(m_hoveredCardId == card->cardId());
    connect(card, &HomeCard::hoverChanged, this, &HomeView::handleCardHover);
    m_cards.append(card);
    layout->addWidget(card);
}

void HomeView::rebuildPastSection()
{
    auto *column = static_cast<QVBoxLayout *>(m_pastSection->layout());
    clear(column);
    column->addWidget(sectionHeader(QStringLiteral("Previous Meetings")));
    // The button stands above the list it extends.
    if (m_viewModel->pastMeetings().size() > m_viewModel->visiblePastCount()) {
        QWidget *more = showMoreButton(QStringLiteral("chevron.up"));
        connect(more->findChild<QPushButton *>(), &QPushButton::clicked, this, &HomeView::showMorePastMeetings);
        column->addWidget(more);
    }
    for (const Meeting &meeting : m_viewModel->visiblePastMeetings())
        addCard(column, new RecordedMeetingCard(meeting, m_context.router));
}

void HomeView::rebuildOngoingSection()
{
    auto *column = static_cast<QVBoxLayout *>(m_ongoingSection->layout());
    clear(column);
    if (!m_viewModel->ongoing())
        return;
    column->addWidget(sectionHeader(QStringLiteral("Ongoing Meeting")));
    addCard(column, new CalendarEventCard(*m_viewModel->ongoing(), CalendarEventCard::Variant::ongoing, m_context.router));
}

void HomeView::rebuildUpcomingSection()
{
    auto *column = static_cast<QVBoxLayout *>(m_upcomingSection->layout());
    clear(column);
    column->addWidget(sectionHeader(QStringLiteral("Upcoming Meetings")));
    const QList<UpcomingDayGroup> groups = groupUpcomingByDay(m_viewModel->visibleUpcomingMeetings());
    for (const UpcomingDayGroup &group : groups) {
        auto *dayGroup = new QWidget;
        dayGroup->setObjectName(QStringLiteral("dayGroup"));
        QVBoxLayout *days = columnOf(dayGroup, kDayGroupSpacing);
        // A single day of events needs no heading.
        if (groups.size() >= 2)
            days->addWidget(dayHeader(dayHeaderTitle(group.day, m_currentTime)));
        for (const CalendarEvent &event : group.events)
            addCard(days, new CalendarEventCard(event, CalendarEventCard::Variant::upcoming, m_context.router));
        column->addWidget(dayGroup);
    }
    // The button stands below the list it extends.
    if (m_viewModel->upcomingMeetings().size() > m_viewModel->visibleUpcomingCount()) {
        QWidget *more = showMoreButton(QStringLiteral("chevron.down"));
        connect(more->findChild<QPushButton *>(), &QPushButton::clicked, this, &HomeView::showMoreUpcomingMeetings);
        column->addWidget(more);
    }
}

void HomeView::showMorePastMeetings()
{
    m_viewModel->setVisiblePastCount(m_viewModel->visiblePastCount() + kShowMorePast);
}

void HomeView::showMoreUpcomingMeetings()
{
    m_viewModel->setVisibleUpcomingCount(m_viewModel->visibleUpcomingCount() + kShowMoreUpcoming);
}

void HomeView::openAddMeetingSheet()
{
    m_viewModel->setShowingAddMeetingSheet(true);
}

void HomeView::handleSetUpCompany()
{
    const std::optional<User> &user = m_context.appState->currentUser();
    if (!user) {
        Diagnostics::print(QStringLiteral("No user email found"));
        return;
    }
    openAccountSetupSheet(isWorkEmailAddress(user->email));
}

void HomeView::openAccountSetupSheet(bool workAccount)
{
    if (m_accountSetupSheet)
        return;
    auto *sheet = new AccountSetupView(workAccount ? AccountSetupView::Kind::workAccount : AccountSetupView::Kind::personalAccount,
                                       m_context);
    m_accountSetupSheet = new SheetOverlay(sheet, window());
    connect(sheet, &AccountSetupView::dismissRequested, m_accountSetupSheet, &SheetOverlay::dismiss);
    // Closed means closed at once, though the overlay goes a moment later.
    connect(m_accountSetupSheet, &SheetOverlay::dismissed, this, [this] { m_accountSetupSheet = nullptr; });
}

void HomeView::refreshAddMeetingSheet()
{
    const bool showing = m_viewModel->showingAddMeetingSheet();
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
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        const bool entering = event->type() == QEvent::Enter;
        if (watched == m_addMeetingButton)
            setAddMeetingHover(entering);
        else if (m_showMoreButtons.contains(qobject_cast<QPushButton *>(watched)))
            setShowMoreHover(entering);
    }
    return QWidget::eventFilter(watched, event);
}

void HomeView::handleCardHover(const QString &cardId, bool hovering)
{
    m_hoveredCardId = hovering ? std::optional<QString>(cardId) : std::nullopt;
    for (const QPointer<HomeCard> &card : std::as_const(m_cards)) {
        if (card)
            card->setHighlighted(m_hoveredCardId == card->cardId());
    }
}

void HomeView::handleClockTick()
{
    m_currentTime = m_context.clock->now();
    refreshTimeline();
}

void HomeView::setShowMoreHover(bool hovering)
{
    // One flag for both buttons: hovering either underlines both.
    m_showMoreHover = hovering;
    for (const QPointer<QPushButton> &button : std::as_const(m_showMoreButtons)) {
        if (button)
            setUnderlined(button, hovering);
    }
}

void HomeView::setAddMeetingHover(bool hovering)
{
    m_addMeetingHover = hovering;
    setUnderlined(m_addMeetingButton, hovering);
}

void HomeView::refreshLoadState()
{
    m_stack->setCurrentIndex(m_viewModel->isLoading() ? 0 : 1);
    const std::optional<QString> &error = m_viewModel->errorMessage();
    m_errorBox->setVisible(error.has_value());
    m_errorText->setText(error.value_or(QString()));
    m_calendarNotice->setVisible(!m_viewModel->hasCalendarAccess());
    refreshTimeline();
}

void HomeView::refreshBanner()
{
    const std::optional<Company> &company = m_context.appState->currentCompany();
    m_banner->setVisible(company && company->type == CompanyType::demoSandbox);
}

void HomeView::refreshTimeline()
{
    m_cards.clear();
    m_showMoreButtons.clear();
    const bool access = m_viewModel->hasCalendarAccess();
    const bool hasPast = !m_viewModel->pastMeetings().isEmpty();
    const bool hasOngoing = m_viewModel->ongoing().has_value();
    const bool hasUpcoming = !m_viewModel->upcomingMeetings().isEmpty();

    rebuildPastSection();
    rebuildOngoingSection();
    rebuildUpcomingSection();
    m_pastSection->setVisible(access && hasPast);
    m_ongoingSection->setVisible(access && hasOngoing);
    m_nowMarker->setVisible(access);
    m_nowTime->setText(DateText::shortTime(m_currentTime));
    m_upcomingSection->setVisible(access && hasUpcoming);
    m_emptyState->setVisible(access && !hasUpcoming && !hasOngoing && !hasPast);
    m_addMeetingButton->parentWidget()->setVisible(access);
}

#include "moc_home_view.cpp"
