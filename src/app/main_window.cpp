#include "app/main_window.h"

#include "app/app_icon.h"
#include "app/root_view.h"

#include <QEvent>
#include <QTimer>

MainWindow::MainWindow(const AppContext &context, QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QString::fromLatin1(kIdentifier));
    setWindowTitle(QStringLiteral("Verbalo"));
    setWindowIcon(AppIcon::smallIcon());
    setCentralWidget(new RootView(context, this));
    centralWidget()->installEventFilter(this);
    resize(1200, 800);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The root view fills the window: its first paint is the window's first frame, on screen
    // once this turn of the event loop is over.
    if (watched == centralWidget() && event->type() == QEvent::Paint) {
        watched->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] { setWindowIcon(AppIcon::icon()); });
    }
    return QMainWindow::eventFilter(watched, event);
}

#include "moc_main_window.cpp"
