#include "api/meetings_api_service.h"
#include "app/app_context.h"
#include "app/app_delegate.h"
#include "app/app_router.h"
#include "app/app_state.h"
#include "app/main_window.h"
#include "app/notification_center.h"
#include "app/session_binding.h"
#include "app/single_instance.h"
#include "app/startup_task.h"
#include "app/window_manager.h"
#include "audio/audio_permission_manager.h"
#include "auth/authentication_manager.h"
#include "auth/oauth_service.h"
#include "detection/calendar_event_monitor.h"
#include "detection/detection_orchestrator.h"
#include "home/home_api_service.h"
#include "onboarding/onboarding_api_service.h"
#include "onboarding/onboarding_state.h"
#include "overlay/meeting_prep_notification_service.h"
#include "platform/clock/clock.h"
#include "platform/clock/timer.h"
#include "session/meeting_session_manager.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Verbalo"));
    QApplication::setOrganizationName(QStringLiteral("Verbalo"));
    Q_INIT_RESOURCE(app_images);

    // A later start hands its addresses (the browser's sign-in callback) to the running Verbalo.
    const QStringList launchUrls = SingleInstance::urlsFromArguments(QApplication::arguments());
    SingleInstance instance;
    switch (instance.start(launchUrls)) {
    case SingleInstance::Role::HandedOver:
        return 0;
    case SingleInstance::Role::HandOverFailed:
        return 1;
    case SingleInstance::Role::Running:
        break;
    }

    // The clock and timers of the screens, and today's calendar as the home screen hands it to
    // meeting detection.
    const SystemClock clock;
    QtTimerSource timers;
    CalendarEventMonitor calendarMonitor;

    AppRouter router;
    const AppContext context{
        AppState::shared(),
        WindowManager::shared(),
        &AuthenticationManager::shared(),
        &OAuthService::shared(),
        DetectionOrchestrator::shared(),
        MeetingPrepNotificationService::shared(),
        &router,
        NotificationCenter::shared(),
        OnboardingState::shared(),
        AudioPermissionManager::shared(),
        &HomeAPIService::shared(),
        &MeetingsAPIService::shared(),
        &calendarMonitor,
        &clock,
        &timers,
        &OnboardingAPIService::shared(),
    };
    AuthorizationSource::setShared(context.authManager);
    SessionBinding session(context);

    MainWindow window(context);
    AppDelegate delegate(*context.oauthService);
    QObject::connect(&delegate, &AppDelegate::activationRequested, &window, [&window] {
        window.show();
        window.raise();
        window.activateWindow();
    });
    QObject::connect(&instance, &SingleInstance::urlsReceived, &delegate, &AppDelegate::openUrls);

    window.show();
    runStartupTask(context.authManager, MeetingSessionManager::shared());
    // Addresses given to this start are handled once the app is up.
    if (!launchUrls.isEmpty())
        QTimer::singleShot(0, &delegate, [&delegate, launchUrls] { delegate.openUrls(launchUrls); });
    return app.exec();
}
