#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>

// Whether a compositing manager runs on the application's X screen (the owner of the selection
// _NET_WM_CM_S<screen>), and when one starts or stops. Away from an X server the platform composes
// windows itself, so it always reports one.
class CompositorWatch : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit CompositorWatch(QObject *parent = nullptr);
    ~CompositorWatch() override;

    bool isActive() const { return m_isActive; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

Q_SIGNALS:
    void activeChanged(bool active);

private:
    bool readOwner() const;

    bool m_isActive = true;
    uint32_t m_selection = 0;      // the _NET_WM_CM_S<screen> atom; 0 away from X
    uint8_t m_selectionNotify = 0; // the XFixes selection-notify event code
};
