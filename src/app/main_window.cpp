#include "app/main_window.h"

#include "app/root_view.h"

MainWindow::MainWindow(const AppContext &context, QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QString::fromLatin1(kIdentifier));
    setWindowTitle(QStringLiteral("Verbalo"));
    setCentralWidget(new RootView(context, this));
    resize(1200, 800);
}
