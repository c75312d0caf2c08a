#include "app/main_layout_view.h"

#include "api/meetings_api_service.h"
#include "app/main_layout_view_model.h"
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
#include "ui/screen_room.h"
#include "ui/screen_switcher.h"
#include "ui/sheet_overlay.h"
#include "ui/theme_binding.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
constexpr int kDetailFadeMilliseconds = 200;
constexpr int kTabModeKind = 0;
constexpr int kToolbarSpacing = 24;
} // namespace

MainLayoutView::MainLayoutView(const AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_viewModel(new MainLayoutViewModel(context, this))
    , m_modeSwitcher(new ScreenSwitcher(kDetailFadeMilliseconds, this))
{
    setObjectName(QStringLiteral("MainLayoutView"));
    ScreenRoom::keepMinimum(*this, QSize(1200, 800));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_modeSwitcher);
    connect(context.router, &AppRouter::meetingPrepChanged, this, &MainLayoutView::refreshMode);
    connect(context.router, &AppRouter::selectedMeetingChanged, this, &MainLayoutView::refreshMode);
    refreshMode();
}

void MainLayoutView::activate()
{
    m_viewModel->activate();
}

void MainLayoutView::deactivate()
{
    m_viewModel->deactivate();
}

void MainLayoutView::presentSettings()
{
    if (m_settingsSheet)
        return;
    auto *settings = new SettingsView(m_context);
    m_settingsSheet = new SheetOverlay(settings, this, SettingsView::kCornerRadius);
    connect(settings, &SettingsView::dismissRequested, m_settingsSheet, &SheetOverlay::dismiss);
}

void MainLayoutView::refreshMode()
{
    AppRouter *router = m_context.router;
    QString page;
    if (router->selectedMeeting())
        page = QStringLiteral("meeting:") + router->selectedMeeting()->meetingId;
    else if (router->meetingPrep())
        page = QStringLiteral("prep:") + router->meetingPrep()->calendarEventId;
    if (page == m_shownPage && m_modeSwitcher->currentScreen())
        return;
    if (!page.isEmpty() && m_shownPage.isEmpty() && m_modeSwitcher->currentScreen()) {
        if (auto *list = m_modeSwitcher->currentScreen()->findChild<MeetingsListView *>())
            m_meetingsPlace = list->place();
    }
    m_shownPage = page;
    if (page.isEmpty()) {
        m_modeSwitcher->showScreen(kTabModeKind, [this](QWidget *parent) { return buildTabMode(parent); });
        return;
    }
    // Every page opened is a new one, also for the same kind of route.
    m_modeSwitcher->showScreen(++m_pageCount, [this, router](QWidget *parent) -> QWidget * {
        if (router->selectedMeeting())
            return new MeetingDetailView(router->selectedMeeting()->meetingId, router, *m_context.meetingsService, parent);
        return new MeetingPrepView(router->meetingPrep()->calendarEventId, router,
                                   {*m_context.meetingPrepService, *m_context.meetingsService, *m_context.timers}, parent);
    });
}

QWidget *MainLayoutView::buildTabMode(QWidget *parent)
{
    auto *tabMode = new QWidget(parent);
    auto *columns = new QHBoxLayout(tabMode);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    auto *sidebar = new SidebarView(m_viewModel, m_context.router);
    sidebar->resize(240, sidebar->height());
    connect(sidebar, &SidebarView::accountSettingsRequested, this, &MainLayoutView::presentSettings);
    columns->addWidget(sidebar);

    auto *detail = new QWidget;
    detail->setObjectName(QStringLiteral("detailColumn"));
    detail->setAutoFillBackground(true);
    ThemeBinding::bindPalette(detail, QPalette::Window, Color::appBackground());
    auto *detailColumn = new QVBoxLayout(detail);
    detailColumn->setContentsMargins(0, 0, 0, 0);
    detailColumn->setSpacing(0);
    auto *toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(kToolbarSpacing, 10, 0, 10);
    toolbar->addStretch();
    auto *startMeeting = new StartMeetingButton;
    connect(startMeeting, &StartMeetingButton::clicked, m_viewModel, [viewModel = m_viewModel] {
        Tasks::launch(QStringLiteral("Meeting start"), viewModel->startMeeting());
    });
    toolbar->addWidget(startMeeting);
    toolbar->addSpacing(kToolbarSpacing);
    detailColumn->addLayout(toolbar);

    auto *tabSwitcher = new ScreenSwitcher(0);
    tabSwitcher->setObjectName(QStringLiteral("tabScreen"));
    const auto showTab = [this, tabSwitcher](std::optional<MeetingsListView::Place> meetingsPlace) {
        tabSwitcher->showScreen(int(m_context.router->rootTab()), [this, &meetingsPlace](QWidget *screenParent) {
            return buildTabScreen(screenParent, std::move(meetingsPlace));
        });
    };
    connect(m_context.router, &AppRouter::rootTabChanged, tabSwitcher, [showTab] { showTab(std::nullopt); });
    // Back from a page: the meetings list where it stood (another tab starts afresh).
    showTab(std::exchange(m_meetingsPlace, std::nullopt));
    detailColumn->addWidget(tabSwitcher, 1);
    columns->addWidget(detail, 1);
    return tabMode;
}

QWidget *MainLayoutView::buildTabScreen(QWidget *parent, std::optional<MeetingsListView::Place> meetingsPlace) const
{
    switch (m_context.router->rootTab()) {
    case MainLayoutTab::home:
        return new HomeView(m_context, parent);
    case MainLayoutTab::meetings:
        return new MeetingsListView(m_context.router, *m_context.meetingsService, *m_context.clock, std::move(meetingsPlace),
                                    parent);
    case MainLayoutTab::knowledgeBase:
        break;
    }
    return new KnowledgeBaseView({m_context.knowledgeBaseService, m_context.delay, m_context.filePicker}, parent);
}

#include "moc_main_layout_view.cpp"
