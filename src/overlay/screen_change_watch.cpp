#include "overlay/screen_change_watch.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

ScreenChangeWatch::ScreenChangeWatch(QObject *parent)
    : QObject(parent)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *screen : screens)
        watch(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
        watch(screen);
        schedule();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &ScreenChangeWatch::schedule);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &ScreenChangeWatch::schedule);
}

void ScreenChangeWatch::watch(QScreen *screen)
{
    connect(screen, &QScreen::geometryChanged, this, &ScreenChangeWatch::schedule);
    connect(screen, &QScreen::availableGeometryChanged, this, &ScreenChangeWatch::schedule);
    // A new font DPI from the desktop's settings (Xft/DPI) or a new physical size of the screen
    // changes its scale and the pill's size, even where the screen's geometry stays.
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, &ScreenChangeWatch::schedule);
    connect(screen, &QScreen::physicalDotsPerInchChanged, this, &ScreenChangeWatch::schedule);
}

void ScreenChangeWatch::schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        Q_EMIT changed();
    });
}

#include "moc_screen_change_watch.cpp"
