#pragma once

#include <QObject>

class QScreen;

// Tells when the screens change: one is added or removed, another becomes the primary one, or
// one's geometry, available area or DPI changes (RandR, or the desktop's XSETTINGS "Xft/DPI", on an
// X server). Told once for all that change together, after Qt has taken every change in.
class ScreenChangeWatch : public QObject
{
    Q_OBJECT

public:
    explicit ScreenChangeWatch(QObject *parent = nullptr);

Q_SIGNALS:
    void changed();

private:
    void watch(QScreen *screen);
    void schedule();

    bool m_scheduled = false;
};
