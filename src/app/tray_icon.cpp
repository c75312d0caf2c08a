#include "app/tray_icon.h"

#include "app/app_icon.h"
#include "app/window_activation.h"
#include "core/diagnostics.h"

#include <QApplication>

TrayIcon::TrayIcon(QWidget &window, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_icon(AppIcon::icon())
{
    m_menu.addAction(QStringLiteral("Open Verbalo"), this, [this] { bringToFront(m_window); });
    // As the quit signals do: quit() would close every window first, the pill of a meeting whose
    // end still runs among them.
    m_menu.addAction(QStringLiteral("Quit"), qApp, [] { QCoreApplication::exit(0); });
    m_icon.setToolTip(QStringLiteral("Verbalo"));
    m_icon.setContextMenu(&m_menu);
    connect(&m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            bringToFront(m_window);
    });
    connect(&m_xembedTray, &X11SelectionWatch::ownedChanged, this, &TrayIcon::setTrayPresent);
    // Qt may not have heard yet of an XEmbed tray that the server already knows.
    m_trayPresent = QSystemTrayIcon::isSystemTrayAvailable() || m_xembedTray.isOwned();
    followTray();
    if (!m_trayPresent)
        Diagnostics::print(QStringLiteral("ℹ️ No system tray: closing the window quits Verbalo"));
}

void TrayIcon::followTray()
{
    // With a tray the window closes into it and "Quit" ends Verbalo; without one closing quits.
    QApplication::setQuitOnLastWindowClosed(!m_trayPresent);
    m_icon.setVisible(m_trayPresent);
}

void TrayIcon::setTrayPresent(bool present)
{
    if (present == m_trayPresent)
        return;
    m_trayPresent = present;
    followTray();
    if (present)
        return;
    Diagnostics::print(QStringLiteral("ℹ️ The system tray went away: closing the window quits Verbalo"));
    // Closed into the tray that is gone: nothing would show Verbalo any more.
    if (m_window.isHidden())
        bringToFront(m_window);
}

#include "moc_tray_icon.cpp"
