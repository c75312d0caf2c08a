#include "app/single_instance.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Verbalo"));

    SingleInstance instance;
    switch (instance.start(SingleInstance::urlsFromArguments(QApplication::arguments()))) {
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
    window.show();
    return app.exec();
}
