#include "app/main_window.h"

#include "app/app_icon.h"
#include "app/root_view.h"
#include "ui/screen_room.h"
#include "ui/scroll_area.h"
#include "ui/stock_palette.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cstdlib>
#include <utility>

namespace {
constexpr QSize kOpeningSize(1200, 800);
}

MainWindow::MainWindow(const AppContext &context, QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QString::fromLatin1(kIdentifier));
    setWindowTitle(QStringLiteral("Verbalo"));
    setWindowIcon(AppIcon::smallIcon());
    StockPalette::bindSelection(this);
    setCentralWidget(new RootView(context, this));
    centralWidget()->installEventFilter(this);
    resize(kOpeningSize.boundedTo(ScreenRoom::of(*this)));
    ScreenRoom::watch(*this, [this] { placeSoon(); });
}

bool MainWindow::event(QEvent *event)
{
    const bool handled = QMainWindow::event(event);
    switch (event->type()) {
    case QEvent::LayoutRequest: // the minimum sizes of what it shows may have changed
    case QEvent::Resize:
        fitSoon();
        break;
    case QEvent::Show:
        // Its size and place go to the window manager with the window itself: fitted now, with
        // the frame the window manager will draw, it lies in the room from its first appearance.
        if (!event->spontaneous()) {
            m_placeOnServer.restore(*this);
            if (layout())
                layout()->activate(); // the minimum sizes of what it shows, looked at again
            fitOnScreen();
        }
        break;
    case QEvent::WindowStateChange:
        // Restored from maximised or full screen, it is fitted once the window manager has given
        // it its restored size (a Resize): until then it still has the larger one.
        if (static_cast<QWindowStateChangeEvent *>(event)->oldState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
            m_placePending = true;
        else
            placeSoon();
        break;
    default:
        break;
    }
    return handled;
}

void MainWindow::setVisible(bool visible)
{
    // Closed into the tray: shown again where it was, to the device pixel, rather than where the
    // window manager would place a new window. Where it shows is read from the server before it is
    // unmapped: once it is, the window manager takes it out of its frame and leaves it where the
    // frame was, perhaps before this process runs again on a busy machine. Moved to where it is,
    // its position is the user's.
    const bool intoTheTray = !visible && isVisible() && !isMinimized();
    if (intoTheTray)
        m_placeOnServer.remember(*this);
    QMainWindow::setVisible(visible);
    if (intoTheTray)
        move(pos());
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

void MainWindow::placeSoon()
{
    m_placePending = true;
    fitSoon();
}

void MainWindow::fitSoon()
{
    if (m_fitQueued)
        return;
    m_fitQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_fitQueued = false;
        fitOnScreen();
    });
}

void MainWindow::fitOnScreen()
{
    // A maximised or full-screen window is the window manager's to place.
    if (!isVisible() || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return;
    const QSize room = ScreenRoom::of(*this);
    const QSize fitted = size().boundedTo(room).expandedTo(minimumSize());
    // The size the window manager gave for the one asked, a logical pixel off it at a fractional
    // scale (it sizes the window in steps of whole device pixels), is its answer: asked again it
    // gives the same, and every request carries the window's position as Qt rounds it.
    const bool answered =
        fitted == m_askedSize && std::abs(fitted.width() - width()) <= 1 && std::abs(fitted.height() - height()) <= 1;
    const bool resized = fitted != size() && !answered;
    if (resized) {
        m_askedSize = fitted;
        resize(fitted);
    }
    // Where a user put the window stays as it is until it comes on screen again or is shrunk.
    const bool place = std::exchange(m_placePending, false) || resized;
    const QScreen *shownOn = screen();
    if (!place || !shownOn)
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
