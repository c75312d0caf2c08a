/*
 * Works out the screen frames of the overlay's assistant pill, instant-answer panel and prompts.
 * The pill and the panel each keep one remembered origin as a ScaledPoint. While that origin is
 * set, the frame is simply that origin plus the fixed size, pulled inside today's screens by
 * onScreens and keptInside. Otherwise screenForMeeting reads the window list through
 * meetingWindowFrame, converts the meeting window's frame to logical pixels and maps it to a
 * screen with screenContaining. area then turns that screen, or the primary one, into the
 * rectangle the new origin is placed in and stored. promptFrame follows the same screen path but
 * stores nothing, and rememberPosition and clearPositions change the two stored origins directly.
 */
#include "overlay/overlay_placement.h"

#include "core/diagnostics.h"
#include "detection/meeting_app_registry.h"
#include "platform/windows/bundle_identifiers.h"
#include "session/active_meeting_data.h"
#include "ui/device_pixels.h"

#include <QGuiApplication>
#include <QRegion>
#include <QScreen>

#include <limits>

namespace {

// The squared distance from a point to the nearest point of a rectangle.
qint64 squaredDistance(QPoint point, const QRect &rect)
{
    // qBound pulls the coordinate into the rectangle's span, so the offset is zero on an axis
    // where the point already lies inside; for point (5,50) and a rect spanning x 10..109, dx is
    // -5 and adds 25.
    const qint64 dx = point.x() - qBound(rect.left(), point.x(), rect.right());
    const qint64 dy = point.y() - qBound(rect.top(), point.y(), rect.bottom());
    return dx * dx + dy * dy;
}

// Area in qint64 so large screens cannot overflow int; a disjoint pair intersects to an empty
// rectangle and gives 0.
qint64 overlap(const QRect &a, const QRect &b)
{
    const QRect common = a.intersected(b);
    return qint64(common.width()) * common.height();
}

} // namespace

OverlayPlacement::OverlayPlacement(WindowSystem &windows)
    : m_windows(windows)
{
}

QCoro::Task<QRect> OverlayPlacement::assistantFrame(std::optional<ActiveMeetingData> meeting)
{
    // A remembered origin ignores the meeting entirely; only the fixed size is added before the
    // frame is kept on the screens.
    if (m_assistantPosition)
        co_return onScreens(QRect(m_assistantPosition->logical(), kAssistantSize));
    // The gap is read before the meeting is moved into screenForMeeting on the next line.
    const int gap = assistantTopGap(meeting);
    const QRect available = area(co_await screenForMeeting(std::move(meeting)));
    // For an available area of (0,25,1920,1055) and Zoom's gap of 120, the origin is (1920-204-20,
    // 25+120) = (1696,145).
    const QPoint origin(available.x() + available.width() - kAssistantSize.width() - 20, available.y() + gap);
    // Stored at once, so later calls reuse this origin even if the meeting window moves to another
    // screen.
    m_assistantPosition = ScaledPoint(origin);
    co_return QRect(origin, kAssistantSize);
}

QCoro::Task<QRect> OverlayPlacement::instantAnswerFrame(std::optional<ActiveMeetingData> meeting)
{
    if (m_instantAnswerPosition)
        co_return onScreens(QRect(m_instantAnswerPosition->logical(), kInstantAnswerSize));
    const QRect available = area(co_await screenForMeeting(std::move(meeting)));
    // Integer halves: on a 1920-wide area x is 960-316 = 644 from the area's left; an odd width
    // rounds down.
    const QPoint origin(available.x() + available.width() / 2 - kInstantAnswerSize.width() / 2, available.y() + 10);
    m_instantAnswerPosition = ScaledPoint(origin);
    co_return QRect(origin, kInstantAnswerSize);
}

QCoro::Task<QRect> OverlayPlacement::promptFrame(std::optional<ActiveMeetingData> meeting, QSize size)
{
    const QRect available = area(co_await screenForMeeting(std::move(meeting)));
    co_return QRect(QPoint(available.x() + available.width() - size.width() - 20, available.y() + 40), size);
}

QCoro::Task<QScreen *> OverlayPlacement::screenForMeeting(std::optional<ActiveMeetingData> meeting)
{
    // Without a meeting window the result is nullptr, which area() turns into the primary screen.
    if (!meeting || !meeting->window)
        co_return nullptr;
    const std::optional<QRect> frame =
        co_await meetingWindowFrame(meeting->window->bundleID, meeting->window->windowID);
    co_return frame ? screenContaining(*frame) : nullptr;
}

QCoro::Task<std::optional<QRect>> OverlayPlacement::meetingWindowFrame(QString bundleIdentifier,
                                                                       std::optional<WindowId> windowId)
{
    QList<WindowInfo> windows;
    try {
        // Only WindowSystemError is caught and reported as no frame; any other exception leaves
        // the coroutine.
        windows = co_await m_windows.windows();
    } catch (const WindowSystemError &error) {
        Diagnostics::print(QStringLiteral("   ⚠️ Failed to get meeting window frame: ") + error.description());
        co_return std::nullopt;
    }
    // The window server's frames are in device pixels; the screens' are Qt's.
    if (windowId) {
        // An exact id match wins even when that window is not on screen; an id missing from the
        // list falls through to the bundle search.
        for (const WindowInfo &window : windows) {
            if (window.id == *windowId)
                co_return DevicePixels::toLogical(window.frame);
        }
    }
    for (const WindowInfo &window : windows) {
        // The first on-screen window in list order whose owner has the bundle identifier; windows
        // without an owner are skipped.
        if (window.isOnScreen && window.owner && window.owner->bundleIdentifier == bundleIdentifier)
            co_return DevicePixels::toLogical(window.frame);
    }
    co_return std::nullopt;
}

void OverlayPlacement::rememberPosition(MeetingViewMode mode, QPoint origin)
{
    switch (mode) {
    case MeetingViewMode::assistant:
        m_assistantPosition = ScaledPoint(origin);
        break;
    case MeetingViewMode::instantAnswer:
        m_instantAnswerPosition = ScaledPoint(origin);
        break;
    case MeetingViewMode::hidden:
        break;
    }
}

std::optional<QPoint> OverlayPlacement::position(MeetingViewMode mode) const
{
    switch (mode) {
    case MeetingViewMode::assistant:
        return assistantPosition();
    case MeetingViewMode::instantAnswer:
        return instantAnswerPosition();
    case MeetingViewMode::hidden:
        break;
    }
    return std::nullopt;
}

std::optional<QPoint> OverlayPlacement::logical(const std::optional<ScaledPoint> &position)
{
    // The scaled point is converted at read time, so the origin follows the display scale current
    // now.
    return position ? std::optional<QPoint>(position->logical()) : std::nullopt;
}

void OverlayPlacement::clearPositions()
{
    m_assistantPosition.reset();
    m_instantAnswerPosition.reset();
}

int OverlayPlacement::assistantTopGap(const std::optional<ActiveMeetingData> &meeting)
{
    if (!meeting || !meeting->window)
        return 20;
    const QString &bundleIdentifier = meeting->window->bundleID;
    // Browsers are checked first, so a browser is never matched against the Zoom or Teams
    // identifiers.
    if (MeetingAppRegistry::isKnownBrowser(bundleIdentifier))
        return 300;
    if (bundleIdentifier == QLatin1String(BundleIdentifiers::kZoom))
        return 120;
    if (bundleIdentifier == QLatin1String(BundleIdentifiers::kTeamsClassic)
        || bundleIdentifier == QLatin1String(BundleIdentifiers::kTeams))
        return 90;
    return 20;
}

QScreen *OverlayPlacement::screenContaining(const QRect &frame)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *screen : screens) {
        // The centre decides first, so a window straddling two screens belongs to the one holding
        // most of its middle; the overlap pass then takes screens in Qt's order, not by overlap
        // size.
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
    // The fixed 1280 by 800 rectangle is used only when Qt reports no primary screen at all.
    return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
}

QRect OverlayPlacement::keptInside(const QRect &frame, const QList<QRect> &areas)
{
    if (areas.isEmpty())
        return frame;
    // A union region rather than one rectangle, so a frame spanning two adjacent screens still
    // counts as inside.
    QRegion desktop;
    for (const QRect &available : areas)
        desktop += available;
    if (desktop.intersected(frame) == QRegion(frame))
        return frame; // wholly on the screens, also across the seam of two
    const QRect *target = nullptr;
    for (const QRect &available : areas) {
        if (available.contains(frame.center())) {
            target = &available;
            break;
        }
    }
    if (!target) {
        // Starting at 0 means only a positive overlap can choose an area.
        qint64 largest = 0;
        for (const QRect &available : areas) {
            if (const qint64 common = overlap(available, frame); common > largest) {
                largest = common;
                target = &available;
            }
        }
    }
    if (!target) {
        // Areas is non-empty here and every distance is below the maximum, so this pass always
        // sets target.
        qint64 nearest = std::numeric_limits<qint64>::max();
        for (const QRect &available : areas) {
            if (const qint64 distance = squaredDistance(frame.center(), available); distance < nearest) {
                nearest = distance;
                target = &available;
            }
        }
    }
    // Inside the area; a frame larger than the area keeps its top-left corner in it.
    const int x = qMax(target->x(), qMin(frame.x(), target->x() + target->width() - frame.width()));
    const int y = qMax(target->y(), qMin(frame.y(), target->y() + target->height() - frame.height()));
    return QRect(QPoint(x, y), frame.size());
}

QRect OverlayPlacement::onScreens(const QRect &frame)
{
    QList<QRect> areas;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (const QScreen *screen : screens)
        areas.append(screen->availableGeometry());
    return keptInside(frame, areas);
}
