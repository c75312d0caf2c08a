#pragma once

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

class QWidget;

// Verbalo's icon in the desktop's tray (StatusNotifierItem or XEmbed, whichever the desktop
// offers), with "Open Verbalo" and "Quit". Where a tray exists, closing the main window only
// hides it: Verbalo keeps detecting meetings, and the tray (or starting `verbalo` again) brings the
// window back. Where none exists, nothing changes: closing the window quits.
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
    QWidget &m_window;
    QMenu m_menu;
    QSystemTrayIcon m_icon;
};
