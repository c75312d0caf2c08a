/*
 * Serves the windows the test set, counting listings and recording activation requests.
 */
#include "platform/windows/fake_window_system.h"

#include <QCoro/QCoroSignal>

QCoro::Task<QList<WindowInfo>> FakeWindowSystem::windows()
{
    // Counted on entry, so held listings already show in listingCount.
    ++m_listingCount;
    if (m_holding)
        co_await qCoro(this, &FakeWindowSystem::listingsReleased);
    // Checked after the hold, so a failure set while a listing is held still applies to it.
    if (m_failure)
        throw WindowSystemError(*m_failure);
    // A copy: QCoro 0.8 moves from an lvalue that is co_returned.
    co_return QList<WindowInfo>(m_windows);
}

QCoro::Task<bool> FakeWindowSystem::activateApplication(WindowApplication application)
{
    m_activationRequests.append(application);
    for (const WindowInfo &window : std::as_const(m_windows)) {
        // Only an application that owns a listed window is brought forward.
        if (window.owner == application) {
            activate(application);
            co_return true;
        }
    }
    co_return false;
}

void FakeWindowSystem::activate(const WindowApplication &application)
{
    m_frontmost = application;
    Q_EMIT applicationActivated(application);
}
