#include "app/main_window.h"

#include "app/app_icon.h"
#include "app/root_view.h"

MainWindow::MainWindow(const AppContext &context, QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QString::fromLatin1(kIdentifier));
    setWindowTitle(QStringLiteral("Verbalo"));
    setWindowIcon(AppIcon::icon());
    setCentralWidget(new RootView(context, this));
    resize(1200, 800);
}
