/*
 * Builds the main view: a screen switcher that shows either the tab mode or a single meeting or
 * prep page. The tab mode is a sidebar beside a detail column with a toolbar and per-tab screens.
 * The router's selected meeting and meeting prep decide which screen is shown. refreshMode turns
 * them into a page key and switches screens only when that key changes. When a page replaces the
 * tabs, the focus to restore is recorded and handed to the next tab build once. Sidebar shortcuts
 * act only while the tabs are shown.
 */
#include "app/main_layout_view.h"

#include "api/meetings_api_service.h"
#include "app/main_layout_view_model.h"
#include "app/sidebar_column.h"
#include "app/sidebar_view.h"
#include "app/start_meeting_button.h"
#include "auth/settings_view.h"
#include "core/app_router.h"
#include "core/tasks.h"
#include "home/home_view.h"
#include "knowledge/knowledge_base_view.h"
#include "meetings/meeting_detail_view.h"
#include "meetings/meetings_list_view.h"
#include "prep/meeting_prep_view.h"
#include "ui/color.h"
#include "ui/plain_button.h"
#include "ui/screen_presence.h"
#include "ui/screen_room.h"
#include "ui/screen_switcher.h"
#include "ui/sheet_overlay.h"
#include "ui/symbol_label.h"
#include "ui/theme_binding.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QShortcut>
#include <QVBoxLayout>

namespace {
// This duration goes to the outer page switcher; the tab switcher inside gets 0.
constexpr int kDetailFadeMilliseconds = 200;
// This is the screen kind of the tab mode; pages take m_pageCount instead.
constexpr int kTabModeKind = 0;
constexpr int kToolbarSpacing = 24;

// The toolbar's control that hides and shows the sidebar, named after what it does next.
PlainButton *sidebarToggle(SidebarColumn *column)
{
    auto *toggle = new PlainButton;
    toggle->setObjectName(QStringLiteral("toggleSidebar"));
    auto *layout = new QHBoxLayout(toggle);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(new SymbolLabel(QStringLiteral("sidebar.left"), 18, Color::textSecondary()));
    // The label is recomputed from the column's current visibility. It runs now and on each
    // visibilityChanged, so the tooltip and accessible name follow every change.
    const auto name = [toggle, column] {
        const QString action = column->visibility() == SidebarColumn::Visibility::all ? QStringLiteral("Hide Sidebar")
                                                                                      : QStringLiteral("Show Sidebar");
        toggle->setAccessibleName(action);
        // The tooltip carries the shortcut in the platform's own notation, such as "Hide Sidebar
        // (Ctrl+Alt+S)".
        toggle->setToolTip(action + QStringLiteral(" (")
                           + MainLayoutView::toggleSidebarKeys().toString(QKeySequence::NativeText)
                           + QStringLiteral(")"));
    };
    QObject::connect(column, &SidebarColumn::visibilityChanged, toggle, name);
    QObject::connect(toggle, &PlainButton::clicked, column, &SidebarColumn::toggle);
    name();
    return toggle;
}

} // namespace

MainLayoutView::MainLayoutView(const AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_viewModel(new MainLayoutViewModel(context, this))
    , m_modeSwitcher(new ScreenSwitcher(kDetailFadeMilliseconds, this))
    , m_sidebarColumn(new SidebarColumn(this))
{
    setObjectName(QStringLiteral("MainLayoutView"));
    // The sidebar from the keyboard, while the tabs are shown: hidden and shown again, narrower
    // and wider.
    const auto addKeys = [this](const QKeySequence &keys, auto action) {
        auto *shortcut = new QShortcut(keys, this);
        // WidgetWithChildrenShortcut makes the keys work only while focus is inside this view.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, action] {
            // An empty m_shownPage means the tabs, and so the sidebar, are on screen.
            if (m_shownPage.isEmpty())
                action(m_sidebarColumn);
        });
    };
    addKeys(toggleSidebarKeys(), [](SidebarColumn *column) { column->toggle(); });
    addKeys(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_BracketLeft),
            [](SidebarColumn *column) { column->setWidth(column->width() - SidebarColumn::kWidthStep); });
    addKeys(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_BracketRight),
            [](SidebarColumn *column) { column->setWidth(column->width() + SidebarColumn::kWidthStep); });
    ScreenRoom::keepMinimum(*this, QSize(1200, 800));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_modeSwitcher);
    // Either route change re-evaluates the screen, and the call below builds the first one.
    connect(context.router, &AppRouter::meetingPrepChanged, this, &MainLayoutView::refreshMode);
    connect(context.router, &AppRouter::selectedMeetingChanged, this, &MainLayoutView::refreshMode);
    refreshMode();
}

QKeySequence MainLayoutView::toggleSidebarKeys()
{
    return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S);
}

void MainLayoutView::activate()
{
    m_viewModel->activate();
    // Activating brings the sidebar back fully shown.
    m_sidebarColumn->setVisibility(SidebarColumn::Visibility::all);
    ScreenPresence::appearWithin(*this);
}

void MainLayoutView::deactivate()
{
    m_viewModel->deactivate();
    ScreenPresence::disappearWithin(*this);
}

void MainLayoutView::presentSettings()
{
    // A sheet still referenced by m_settingsSheet is left as it is.
    if (m_settingsSheet)
        return;
    auto *settings = new SettingsView(m_context);
    m_settingsSheet = new SheetOverlay(settings, this, SettingsView::kCornerRadius);
    // The settings view's dismiss request closes the sheet around it.
    connect(settings, &SettingsView::dismissRequested, m_settingsSheet, &SheetOverlay::dismiss);
}

void MainLayoutView::refreshMode()
{
    AppRouter *router = m_context.router;
    QString page;
    // The page key names the route and its id, so meeting 42 gives "meeting:42". A selected
    // meeting wins over a prep, and when neither is set the key is empty, which means the tabs.
    if (router->selectedMeeting())
        page = QStringLiteral("meeting:") + router->selectedMeeting()->meetingId;
    else if (router->meetingPrep())
        page = QStringLiteral("prep:") + router->meetingPrep()->calendarEventId;
    // When the key is unchanged and a screen is already shown, there is nothing to rebuild.
    if (page == m_shownPage && m_modeSwitcher->currentScreen())
        return;
    // The focus to return to is recorded only when leaving the tabs for a page. Moving from one
    // page to another keeps the earlier record.
    if (!page.isEmpty() && m_shownPage.isEmpty() && m_modeSwitcher->currentScreen()) {
        QWidget *tabs = m_modeSwitcher->currentScreen();
        m_returnFocus = {};
        // On return, the meetings list focuses its first card only if a card has focus now.
        if (auto *list = tabs->findChild<MeetingsListView *>())
            m_returnFocus.meetings =
                list->hasFocusedCard() ? MeetingsListView::Focus::firstCard : MeetingsListView::Focus::unchanged;
        const QWidget *focused = QApplication::focusWidget();
        // The home card's Prep button is remembered by its event id when it holds focus as the
        // prep page opens.
        if (router->meetingPrep() && focused && tabs->isAncestorOf(focused)
            && focused->objectName() == QLatin1String("Prep"))
            m_returnFocus.homePrep = router->meetingPrep()->calendarEventId;
    }
    m_shownPage = page;
    if (page.isEmpty()) {
        m_modeSwitcher->showScreen(kTabModeKind, [this](QWidget *parent) { return buildTabMode(parent); });
        return;
    }
    // Every page opened is a new one, also for the same kind of route.
    m_modeSwitcher->showScreen(++m_pageCount, [this, router](QWidget *parent) -> QWidget * {
        // The pre-incremented m_pageCount gives each opened page a new kind, so two meetings in a
        // row still get a fresh screen. The builder reads the router when it builds, checking the
        // meeting first.
        if (router->selectedMeeting())
            return new MeetingDetailView(router->selectedMeeting()->meetingId, router, *m_context.meetingsService, parent);
        return new MeetingPrepView(router->meetingPrep()->calendarEventId, router,
                                   {*m_context.meetingPrepService, *m_context.meetingsService, *m_context.timers}, parent);
    });
}

QWidget *MainLayoutView::buildTabMode(QWidget *parent)
{
    auto *sidebar = new SidebarView(m_viewModel, m_context.router);
    connect(sidebar, &SidebarView::accountSettingsRequested, this, &MainLayoutView::presentSettings);

    auto *detail = new QWidget;
    detail->setObjectName(QStringLiteral("detailColumn"));
    detail->setAutoFillBackground(true);
    ThemeBinding::bindPalette(detail, QPalette::Window, Color::appBackground());
    auto *detailColumn = new QVBoxLayout(detail);
    detailColumn->setContentsMargins(0, 0, 0, 0);
    detailColumn->setSpacing(0);
    auto *toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(kToolbarSpacing, 10, 0, 10);
    toolbar->addWidget(sidebarToggle(m_sidebarColumn));
    toolbar->addStretch();
    auto *startMeeting = new StartMeetingButton;
    connect(startMeeting, &StartMeetingButton::clicked, m_viewModel, [viewModel = m_viewModel] {
        Tasks::launch(QStringLiteral("Meeting start"), viewModel->startMeeting());
    });
    toolbar->addWidget(startMeeting);
    toolbar->addSpacing(kToolbarSpacing);
    detailColumn->addLayout(toolbar);

    // Tabs switch with a zero duration, and each tab screen is keyed by the root tab's value.
    auto *tabSwitcher = new ScreenSwitcher(0);
    tabSwitcher->setObjectName(QStringLiteral("tabScreen"));
    const auto showTab = [this, tabSwitcher](const ReturnFocus &focus) {
        tabSwitcher->showScreen(int(m_context.router->rootTab()),
                                [this, focus](QWidget *screenParent) { return buildTabScreen(screenParent, focus); });
    };
    // A later tab change shows its screen with no focus hint. The first show takes m_returnFocus
    // through std::exchange and leaves it empty, so a recorded focus applies only once.
    connect(m_context.router, &AppRouter::rootTabChanged, tabSwitcher, [showTab] { showTab({}); });
    // Back from a page by keyboard: the keyboard on the meetings list's first card, or on the
    // home card's "Prep" that opened the page.
    showTab(std::exchange(m_returnFocus, {}));
    detailColumn->addWidget(tabSwitcher, 1);
    // The tab mode's screen is whatever the sidebar column's split of sidebar and detail returns.
    return m_sidebarColumn->split(sidebar, detail, parent);
}

QWidget *MainLayoutView::buildTabScreen(QWidget *parent, const ReturnFocus &focus) const
{
    switch (m_context.router->rootTab()) {
    case MainLayoutTab::home: {
        auto *home = new HomeView(m_context, parent);
        // Prep focus is passed on only when the page being left was opened from the home card's
        // Prep button.
        if (focus.homePrep)
            home->focusPrepOnceShown(*focus.homePrep);
        return home;
    }
    case MainLayoutTab::meetings: {
        auto *meetings = new MeetingsListView(m_context.router, *m_context.meetingsService, *m_context.clock,
                                              focus.meetings, parent);
        // A kept speech recovery, when present, is passed to the list so it shows that recording
        // finishing.
        if (m_context.keptSpeechRecovery)
            meetings->showFinishingOf(m_context.keptSpeechRecovery);
        return meetings;
    }
    case MainLayoutTab::knowledgeBase:
        // The knowledge base case, like any unlisted value, falls through to the builder after the
        // switch.
        break;
    }
    return new KnowledgeBaseView({m_context.knowledgeBaseService, m_context.delay, m_context.filePicker}, parent);
}

#include "moc_main_layout_view.cpp"
