// The yardstick of startup_bench: a bare Qt window of the main window's size, nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare Qt window"));
    window.resize(1200, 800);
    window.show();
    return application.exec();
}
