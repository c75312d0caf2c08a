// The composition root: builds the desktop's parts and the services on them, the window, and the
// start-up task. Everything else is reached from here.
#include "app/app_delegate.h"
#include "app/app_services.h"
#include "app/main_window.h"
#include "app/meeting_end_at_quit.h"
#include "app/quit_signals.h"
#include "app/single_instance.h"
#include "app/speech_kept_at_session_end.h"
#include "app/startup_task.h"
#include "app/system_platform.h"
#include "app/tray_icon.h"
#include "app/window_activation.h"
#include "core/tasks.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    // A later start hands its addresses (the browser's sign-in callback) to the running Verbalo
    // and quits before it builds anything for the screen.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const QStringList launchUrls = SingleInstance::urlsFromArguments(arguments);
    SingleInstance instance;
    switch (instance.claim(launchUrls)) {
    case SingleInstance::Role::HandedOver:
        return 0;
    case SingleInstance::Role::HandOverFailed:
        return 1;
    case SingleInstance::Role::Running:
        break;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Verbalo"));
    QApplication::setOrganizationName(QStringLiteral("Verbalo"));
    Q_INIT_RESOURCE(app_images);
    instance.listen();

    SystemPlatform platform;
    AppServices services(platform.parts());

    MainWindow window(services.context());
    AppDelegate delegate(services.authentication.oauth);
    QObject::connect(&delegate, &AppDelegate::activationRequested, &window, [&window] { bringToFront(window); });
    QObject::connect(&instance, &SingleInstance::urlsReceived, &delegate, &AppDelegate::openUrls);

    // The desktop session's end that bypasses the quit still keeps the meeting's speech.
    const SpeechKeptAtSessionEnd keptAtSessionEnd(services.meetingTranscriptions);
    window.show();
    TrayIcon tray(window);
    Tasks::launch(QStringLiteral("Start-up"),
                  runStartupTask(&services.authentication.manager, &services.keptSpeechRecovery,
                                 &services.meetingSessionManager));
    // Addresses given to this start are handled once the app is up.
    if (!launchUrls.isEmpty())
        QTimer::singleShot(0, &delegate, [&delegate, launchUrls] { delegate.openUrls(launchUrls); });
    // A kill or the desktop session ending quits as "Quit" does; another one cuts the quit's wait short.
    const QuitSignals quitSignals(&QuitSignals::quitEveryLoop);
    const int exitCode = app.exec();
    finishQuit(services.activeMeetingCoordinator, keptAtSessionEnd);
    return exitCode;
}
