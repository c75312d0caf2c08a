#pragma once

#include <QObject>

class X11SelectionWatch;

// Whether a compositing manager runs on the application's X screen (the owner of the selection
// _NET_WM_CM_S<screen>), and when one starts or stops. Away from an X server the platform composes
// windows itself, so it always reports one.
class CompositorWatch : public QObject
{
    Q_OBJECT

public:
    explicit CompositorWatch(QObject *parent = nullptr);

    bool isActive() const;

Q_SIGNALS:
    void activeChanged(bool active);

private:
    X11SelectionWatch *m_selection;
};
