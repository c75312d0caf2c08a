#pragma once

#include "platform/windows/window_system.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// The window list and the active application of an X server with an EWMH window manager, read
// over a connection of its own. It listens for property changes on the root window through the
// connection's socket (no thread, no polling), keeps the root's window list and current desktop
// until they change, and reads every window of a listing in one batch of requests.
class X11WindowSystem final : public WindowSystem
{
    Q_OBJECT

public:
    // Connects to the display named (DISPLAY when empty). Windows whose _NET_WM_PID is
    // ownProcessId are Verbalo's. Without a connection every listing fails and nothing is sent.
    explicit X11WindowSystem(qint64 ownProcessId, const QByteArray &displayName = {}, QObject *parent = nullptr);
    ~X11WindowSystem() override;

    bool isConnected() const;

    // The line said once at start when meeting windows cannot all be seen: no X server to ask, or
    // a Wayland session, where only applications running through XWayland have X11 windows.
    static std::optional<QString> sessionNotice(bool connected, bool waylandSession);

    std::optional<WindowApplication> frontmostApplication() const override { return m_frontmost; }
    QCoro::Task<QList<WindowInfo>> windows() override;
    QCoro::Task<bool> activateApplication(WindowApplication application) override;

private:
    struct Connection;

    QList<WindowInfo> readWindows();
    void readPendingEvents();
    void scheduleEventHandling();
    void handleEvents();
    void updateFrontmostApplication(bool announce);

    std::unique_ptr<Connection> m_connection;
    qint64 m_ownProcessId;
    std::optional<WindowApplication> m_frontmost;
    bool m_ownOrNoWindowActive = false; // the active window was Verbalo's, or there was none
    bool m_activeWindowChanged = false;
    bool m_eventHandlingScheduled = false;
};
