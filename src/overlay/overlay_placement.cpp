#include "overlay/overlay_placement.h"

#include "app/diagnostics.h"
#include "detection/meeting_app_registry.h"
#include "platform/windows/bundle_identifiers.h"
#include "session/active_meeting_data.h"

#include <QGuiApplication>
#include <QScreen>

OverlayPlacement::OverlayPlacement(WindowSystem &windows)
    : m_windows(windows)
{
}

QCoro::Task<QRect> OverlayPlacement::assistantFrame(std::optional<ActiveMeetingData> meeting, QSize size)
{
    if (m_assistantPosition)
        co_return QRect(*m_assistantPosition, size);
    const int topGap = assistantTopGap(meeting);
    const QRect available = area(co_await screenForMeeting(std::move(meeting)));
    const QPoint origin(available.x() + available.width() - size.width() - 20, available.y() + topGap);
    m_assistantPosition = origin;
    co_return QRect(origin, size);
}

QCoro::Task<QRect> OverlayPlacement::instantAnswerFrame(std::optional<ActiveMeetingData> meeting)
{
    if (m_instantAnswerPosition)
        co_return QRect(*m_instantAnswerPosition, kInstantAnswerSize);
    const QRect available = area(co_await screenForMeeting(std::move(meeting)));
    const QPoint origin(available.x() + available.width() / 2 - kInstantAnswerSize.width() / 2, available.y() + 10);
    m_instantAnswerPosition = origin;
    co_return QRect(origin, kInstantAnswerSize);
}

int OverlayPlacement::assistantTopGap(const std::optional<ActiveMeetingData> &meeting)
{
    if (!meeting || !meeting->window)
        return 20;
    const QString &bundleID = meeting->window->bundleID;
    if (MeetingAppRegistry::isKnownBrowser(bundleID))
        return 300;
    if (bundleID == QLatin1String(BundleIdentifiers::kZoom))
        return 120;
    if (bundleID == QLatin1String(BundleIdentifiers::kTeams) || bundleID == QLatin1String(BundleIdentifiers::kTeamsClassic))
        return 90;
    return 20;
}

void OverlayPlacement::clearRememberedPositions()
{
    m_assistantPosition.reset();
    m_instantAnswerPosition.reset();
}

QCoro::Task<QRect> OverlayPlacement::promptFrame(std::optional<ActiveMeetingData> meeting, QSize size)
{
    const QRect available = area(co_await screenForMeeting(std::move(meeting)));
    co_return QRect(QPoint(available.x() + available.width() - size.width() - 20, available.y() + 40), size);
}

QCoro::Task<QScreen *> OverlayPlacement::screenForMeeting(std::optional<ActiveMeetingData> meeting)
{
    if (!meeting || !meeting->window)
        co_return nullptr;
    const std::optional<QRect> frame = co_await meetingWindowFrame(meeting->window->bundleID, meeting->window->windowID);
    co_return frame ? screenContaining(*frame) : nullptr;
}

QCoro::Task<std::optional<QRect>> OverlayPlacement::meetingWindowFrame(QString bundleIdentifier, std::optional<WindowId> windowId)
{
    QList<WindowInfo> windows;
    try {
        windows = co_await m_windows.windows();
    } catch (const WindowSystemError &error) {
        Diagnostics::print(QStringLiteral("   ⚠️ Failed to get meeting window frame: ") + error.description());
        co_return std::nullopt;
    }
    if (windowId) {
        for (const WindowInfo &window : windows) {
            if (window.id == *windowId)
                co_return window.frame;
        }
    }
    for (const WindowInfo &window : windows) {
        if (window.isOnScreen && window.owner && window.owner->bundleIdentifier == bundleIdentifier)
            co_return window.frame;
    }
    co_return std::nullopt;
}

QScreen *OverlayPlacement::screenContaining(const QRect &frame)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *screen : screens) {
        if (screen->geometry().contains(frame.center()))
            return screen;
    }
    for (QScreen *screen : screens) {
        if (screen->geometry().intersects(frame))
            return screen;
    }
    return nullptr;
}

QRect OverlayPlacement::area(const QScreen *screen)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
}
