#include "ui/screen_room.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

// Keeps one widget's minimum within the room of the window it is shown in.
class MinimumKeeper : public QObject
{
public:
    MinimumKeeper(QWidget &widget, QSize wanted)
        : QObject(&widget)
        , m_widget(widget)
        , m_wanted(wanted)
    {
        widget.installEventFilter(this);
        apply();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_widget && event->type() == QEvent::Show) {
            follow(m_widget.window()->windowHandle());
            apply();
        } else if (watched == m_window.data() && event->type() == QEvent::Expose) {
            apply(); // the window manager's frame is known once the window is on the screen
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void follow(QWindow *window)
    {
        if (window == m_window.data())
            return;
        if (m_window) {
            m_window->removeEventFilter(this);
            m_window->disconnect(this);
        }
        m_window = window;
        if (!window)
            return;
        window->installEventFilter(this);
        connect(window, &QWindow::screenChanged, this, &MinimumKeeper::followScreen);
        followScreen(window->screen());
    }

    void followScreen(QScreen *screen)
    {
        if (m_screen)
            m_screen->disconnect(this);
        m_screen = screen;
        if (screen)
            connect(screen, &QScreen::availableGeometryChanged, this, &MinimumKeeper::apply);
        apply();
    }

    void apply() { m_widget.setMinimumSize(m_wanted.boundedTo(ScreenRoom::of(m_widget))); }

    QWidget &m_widget;
    const QSize m_wanted;
    QPointer<QWindow> m_window;
    QPointer<QScreen> m_screen;
};

} // namespace

QSize ScreenRoom::of(const QWidget &widget)
{
    const QWidget *window = widget.window();
    const QScreen *screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QSize available = screen->availableGeometry().size();
    const QWindow *handle = window->windowHandle();
    const QMargins frame = handle && window->isWindow() ? handle->frameMargins() : QMargins();
    return available.shrunkBy(frame).expandedTo(QSize(0, 0));
}

void ScreenRoom::keepMinimum(QWidget &widget, QSize wanted)
{
    new MinimumKeeper(widget, wanted);
}
