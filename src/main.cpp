#include "app/app_delegate.h"
#include "app/single_instance.h"
#include "auth/oauth_service.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Verbalo"));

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

    QMainWindow window;
    window.setObjectName(QStringLiteral("main"));
    window.setWindowTitle(QStringLiteral("Verbalo"));
    window.resize(1200, 800);

    AppDelegate delegate(OAuthService::shared());
    QObject::connect(&delegate, &AppDelegate::activationRequested, &window, [&window] {
        window.show();
        window.raise();
        window.activateWindow();
    });
    QObject::connect(&instance, &SingleInstance::urlsReceived, &delegate, &AppDelegate::openUrls);

    window.show();
    // Addresses given to this start are handled once the app is up.
    if (!launchUrls.isEmpty())
        QTimer::singleShot(0, &delegate, [&delegate, launchUrls] { delegate.openUrls(launchUrls); });
    return app.exec();
}
