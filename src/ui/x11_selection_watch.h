#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QObject>

#include <cstdint>

// Whether some client owns the X selection `<prefix><screen>` of the application's X screen (a
// compositing manager owns _NET_WM_CM_S0, a tray _NET_SYSTEM_TRAY_S0), and when it changes
// hands: the server tells (XFixes) whenever an owner takes it, or lets it go, closes or dies.
// Away from an X server there is nothing to watch: isWatching() is false.
class X11SelectionWatch : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit X11SelectionWatch(const QByteArray &prefix, QObject *parent = nullptr);
    ~X11SelectionWatch() override;

    bool isWatching() const { return m_selection != 0; }
    bool isOwned() const { return m_isOwned; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

Q_SIGNALS:
    void ownedChanged(bool owned);

private:
    bool readOwner() const;

    bool m_isOwned = false;
    uint32_t m_selection = 0;      // the <prefix><screen> atom; 0 away from X
    uint8_t m_selectionNotify = 0; // the XFixes selection-notify event code; 0 without XFixes
};
