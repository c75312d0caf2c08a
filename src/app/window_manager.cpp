/*
 * Process-wide holder of the open and dismiss window actions. Each setter replaces its action,
 * then emits its change signal.
 */
#include "app/window_manager.h"

WindowManager *WindowManager::shared()
{
    static WindowManager manager;
    return &manager;
}

void WindowManager::setOpenWindow(WindowAction action)
{
    m_openWindow = std::move(action);
    Q_EMIT openWindowChanged();
}

void WindowManager::setDismissWindow(WindowAction action)
{
    m_dismissWindow = std::move(action);
    Q_EMIT dismissWindowChanged();
}
