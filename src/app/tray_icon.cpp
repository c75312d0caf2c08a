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
    m_menu.addAction(QStringLiteral("Quit"), qApp, &QCoreApplication::quit);
    m_icon.setToolTip(QStringLiteral("Verbalo"));
    m_icon.setContextMenu(&m_menu);
    connect(&m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            bringToFront(m_window);
    });
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        Diagnostics::print(QStringLiteral("ℹ️ No system tray: closing the window quits Verbalo"));
        return;
    }
    m_icon.show();
    // The window closes into the tray; "Quit" ends Verbalo.
    QApplication::setQuitOnLastWindowClosed(false);
}

#include "moc_tray_icon.cpp"
