#pragma once

#include "ui/x11_selection_watch.h"

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

class QWidget;

// Verbalo's icon in the desktop's tray (StatusNotifierItem or XEmbed, whichever the desktop
// offers), with "Open Verbalo" and "Quit". While a tray exists, closing the main window only
// hides it: Verbalo keeps running (a meeting goes on; detection waits for the window, RootView),
// and the tray (or starting `verbalo` again) brings the window back. While none exists, closing
// the window quits. The tray is followed as it comes and goes (an XEmbed tray is seen leaving and
// returning; a StatusNotifierItem one is taken as it was at start): the icon shows again in a
// tray that returns, and a window closed into a tray that went away comes back, so Verbalo never
// runs with nothing to see.
class TrayIcon : public QObject
{
    Q_OBJECT

public:
    // Shows the icon when the desktop has a tray; `window` is the main window it opens.
    explicit TrayIcon(QWidget &window, QObject *parent = nullptr);

    bool isShown() const { return m_icon.isVisible(); }
    // Where the tray shows the icon, in screen coordinates; empty while it is not shown.
    QRect geometry() const { return m_icon.geometry(); }
    QMenu &menu() { return m_menu; }

private:
    // The icon and what closing the window does, as the tray is now.
    void followTray();
    void setTrayPresent(bool present);

    QWidget &m_window;
    QMenu m_menu;
    QSystemTrayIcon m_icon;
    X11SelectionWatch m_xembedTray{"_NET_SYSTEM_TRAY_S"};
    bool m_trayPresent = false;
};
