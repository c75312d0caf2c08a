#pragma once

#include "platform/windows/window_system.h"

// Windows and activations as the test sets them. Listings can be made to fail, or held until
// the test releases them, to look at reads in flight.
class FakeWindowSystem final : public WindowSystem
{
    Q_OBJECT

public:
    using WindowSystem::WindowSystem;

    std::optional<WindowApplication> frontmostApplication() const override { return m_frontmost; }
    QCoro::Task<QList<WindowInfo>> windows() override;
    QCoro::Task<bool> activateApplication(WindowApplication application) override;

    // Front to back.
    void setWindows(QList<WindowInfo> windows) { m_windows = std::move(windows); }
    // Sets the frontmost application without a signal (what was in front before anyone listened).
    void setFrontmostApplication(std::optional<WindowApplication> application) { m_frontmost = std::move(application); }
    // The user brings the application to the front: it becomes frontmost and the signal is sent.
    void activate(const WindowApplication &application);
    // Listings throw WindowSystemError with this description; none lets them succeed again.
    void setFailure(std::optional<QString> description) { m_failure = std::move(description); }
    // Held listings wait until releaseListings(), then go on from the event loop and read the
    // windows as they are then.
    void setHoldingListings(bool holding) { m_holding = holding; }
    void releaseListings() { Q_EMIT listingsReleased(); }

    int listingCount() const { return m_listingCount; }
    const QList<WindowApplication> &activationRequests() const { return m_activationRequests; }

Q_SIGNALS:
    void listingsReleased();

private:
    QList<WindowInfo> m_windows;
    std::optional<WindowApplication> m_frontmost;
    std::optional<QString> m_failure;
    bool m_holding = false;
    int m_listingCount = 0;
    QList<WindowApplication> m_activationRequests;
};
