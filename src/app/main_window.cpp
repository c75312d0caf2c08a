#include "app/main_window.h"

#include "app/app_icon.h"
#include "app/root_view.h"
#include "ui/screen_room.h"
#include "ui/scroll_area.h"

#include <QEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace {
constexpr QSize kOpeningSize(1200, 800);
}

MainWindow::MainWindow(const AppContext &context, QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QString::fromLatin1(kIdentifier));
    setWindowTitle(QStringLiteral("Verbalo"));
    setWindowIcon(AppIcon::smallIcon());
    setCentralWidget(new RootView(context, this));
    centralWidget()->installEventFilter(this);
    resize(kOpeningSize.boundedTo(ScreenRoom::of(*this)));
}

bool MainWindow::event(QEvent *event)
{
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::Show && !m_watchingFirstExpose && windowHandle()) {
        m_watchingFirstExpose = true;
        windowHandle()->installEventFilter(this);
    } else if (event->type() == QEvent::LayoutRequest && m_fitPending) {
        fitOnScreen(); // the minimum sizes below have followed the frame now known
    }
    return handled;
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The root view fills the window: its first paint is the window's first frame, on screen
    // once this turn of the event loop is over.
    if (watched == centralWidget() && event->type() == QEvent::Paint) {
        watched->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] { setWindowIcon(AppIcon::icon()); });
    } else if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        watched->removeEventFilter(this);
        m_fitPending = true;
        QTimer::singleShot(0, this, &MainWindow::fitOnScreen);
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::fitOnScreen()
{
    // Only now is the window manager's frame known: the window with it fits the available area,
    // as soon as the minimum sizes of what it shows allow.
    const QSize room = ScreenRoom::of(*this);
    const QSize fitted = size().boundedTo(room);
    if (fitted != size())
        resize(fitted);
    m_fitPending = size().width() > room.width() || size().height() > room.height();
    const QScreen *shownOn = screen();
    if (!shownOn)
        return;
    const QRect available = shownOn->availableGeometry();
    const QRect frame(frameGeometry().topLeft(), frameGeometry().size() - size() + fitted);
    const QPoint origin(
        qBound(available.left(), frame.left(), qMax(available.left(), available.right() + 1 - frame.width())),
        qBound(available.top(), frame.top(), qMax(available.top(), available.bottom() + 1 - frame.height())));
    if (origin != frame.topLeft())
        move(origin);
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    // A scrolling key that no control used moves the content of the focused control's page.
    if (ScrollArea::scrollNearFocus(this, event))
        event->accept();
    else
        QMainWindow::keyPressEvent(event);
}

#include "moc_main_window.cpp"
