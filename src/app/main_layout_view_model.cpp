/*
 * Supplies the sidebar's header, tab list and account actions from the app state's current user
 * and company, and runs background services between activate and deactivate. User changes are
 * forwarded as sessionChanged; a company change first moves the router off a hidden Knowledge Base
 * tab and then emits it. While active, the window manager opens and closes windows by object name,
 * and "showMeetingPrep" notifications open the preparation page.
 */
#include "app/main_layout_view_model.h"

#include "api/company.h"
#include "api/user.h"
#include "app/app_links.h"
#include "app/app_state.h"
#include "app/notification_center.h"
#include "app/window_manager.h"
#include "auth/authentication_manager.h"
#include "detection/detection_orchestrator.h"
#include "overlay/meeting_prep_notification_service.h"
#include "session/active_meeting_coordination.h"

#include <QApplication>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QWidget>

namespace {
// True only when there is a company and it has the feature; with no company the Knowledge Base tab
// stays listed.
bool hidesKnowledgeBase(const std::optional<Company> &company)
{
    return company && company->hasFeature(CompanyFeature::disableDesktopKnowledgeView);
}

// First top-level widget whose object name matches, or null when none does.
QWidget *topLevelWindow(const QString &identifier)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == identifier)
            return window;
    }
    return nullptr;
}
} // namespace

MainLayoutViewModel::MainLayoutViewModel(const AppContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
{
    connect(context.appState, &AppState::currentUserChanged, this, &MainLayoutViewModel::sessionChanged);
    // The router leaves the Knowledge Base tab before sessionChanged, so views rebuilding the tab
    // rows never show a selected tab that is no longer listed.
    connect(context.appState, &AppState::currentCompanyChanged, this, [this] {
        handleCompanyChange();
        Q_EMIT sessionChanged();
    });
}

// Stops the services and observer if still running; when never activated, the m_isActive guard
// makes this a no-op.
MainLayoutViewModel::~MainLayoutViewModel()
{
    deactivate();
}

QList<MainLayoutTab> MainLayoutViewModel::listedTabs() const
{
    QList<MainLayoutTab> tabs{MainLayoutTab::home, MainLayoutTab::meetings};
    if (!hidesKnowledgeBase(m_context.appState->currentCompany()))
        tabs.append(MainLayoutTab::knowledgeBase);
    return tabs;
}

bool MainLayoutViewModel::showsAccountSettings() const
{
    const auto &company = m_context.appState->currentCompany();
    // With no company, account settings are shown; only an enterprise pricing plan hides them.
    return !company || !company->pricingPlan.isEnterprise();
}

QString MainLayoutViewModel::userDisplayName() const
{
    const auto &user = m_context.appState->currentUser();
    return user ? user->displayName() : QStringLiteral("User");
}

QString MainLayoutViewModel::avatarInitial() const
{
    const auto &user = m_context.appState->currentUser();
    if (!user)
        return {};
    const QString name = user->displayName();
    if (name.isEmpty())
        return {};
    // One user-perceived character: combining marks, surrogate pairs and emoji sequences stay whole.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = graphemes.toNextBoundary();
    return name.left(end > 0 ? end : name.size());
}

QString MainLayoutViewModel::companyName() const
{
    const auto &company = m_context.appState->currentCompany();
    return company ? company->name : QString::fromUtf8(kPlaceholderCompanyName);
}

void MainLayoutViewModel::activate()
{
    // Repeated calls return here, so services are not restarted and the observer is not connected
    // twice.
    if (m_isActive)
        return;
    m_isActive = true;
    // The window is looked up at call time, so the callbacks do nothing when no top-level widget
    // carries that name.
    m_context.windowManager->setOpenWindow([](const QString &identifier) {
        if (QWidget *window = topLevelWindow(identifier)) {
            window->show();
            window->raise();
            window->activateWindow();
        }
    });
    m_context.windowManager->setDismissWindow([](const QString &identifier) {
        if (QWidget *window = topLevelWindow(identifier))
            window->close();
    });
    m_context.detectionOrchestrator->start();
    m_context.meetingPrepNotificationService->startMonitoring();
    // The connection is kept so deactivate can drop exactly this observer.
    m_showMeetingPrepObserver = m_context.notificationCenter->observe(
        NotificationCenter::kShowMeetingPrep, this, [this](const QVariantMap &userInfo) { handleShowMeetingPrep(userInfo); });
}

void MainLayoutViewModel::deactivate()
{
    if (!m_isActive)
        return;
    m_isActive = false;
    m_context.detectionOrchestrator->stop();
    m_context.meetingPrepNotificationService->stopMonitoring();
    disconnect(m_showMeetingPrepObserver);
}

QCoro::Task<void> MainLayoutViewModel::startMeeting()
{
    // The app state may be gone once the await resumes; the guard skips the flag then.
    QPointer<AppState> appState(m_context.appState);
    ActiveMeetingCoordination &coordinator = m_context.detectionOrchestrator->manualStartDetector().coordinator();
    // An already running meeting is kept; either way the app state is marked as in a meeting.
    if (!coordinator.currentMeeting()) {
        const QString title = QString::fromUtf8(kManualMeetingTitle);
        co_await coordinator.startManualMeeting(title);
    }
    if (appState)
        appState->setIsInMeeting(true);
}

QCoro::Task<void> MainLayoutViewModel::signOut()
{
    co_await m_context.authManager->signOut();
}

void MainLayoutViewModel::openHelp()
{
    AppLinks::openHelpCentre();
}

void MainLayoutViewModel::handleCompanyChange()
{
    if (m_isActive && hidesKnowledgeBase(m_context.appState->currentCompany())
        && m_context.router->rootTab() == MainLayoutTab::knowledgeBase)
        m_context.router->selectTab(MainLayoutTab::home);
}

void MainLayoutViewModel::handleShowMeetingPrep(const QVariantMap &userInfo)
{
    const QVariant eventId = userInfo.value(NotificationCenter::kEventIdKey);
    // A missing key gives an invalid QVariant, so both an absent and a non-string id are ignored.
    if (eventId.typeId() != QMetaType::QString)
        return;
    m_context.router->showMeetingPrep(eventId.toString(), NavigationSource::home(), PrepTab::overviewAndTips);
}
