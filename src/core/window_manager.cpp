/*
 * Stores the open and close window actions and emits the matching change signal after each
 * replacement; shared() ends the process when no manager is registered.
 */
#include "core/window_manager.h"

#include "core/shared_instance.h"

WindowManager *WindowManager::shared()
{
    return &SharedInstance<WindowManager>::get();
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

#include "moc_window_manager.cpp"
