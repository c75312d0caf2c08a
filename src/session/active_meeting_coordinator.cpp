#include "session/active_meeting_coordinator.h"

#include "app/diagnostics.h"
#include "app/shared_instance.h"
#include "platform/clock/clock.h"

namespace {
const SystemClock kSystemClock;
}

ActiveMeetingCoordinator::ActiveMeetingCoordinator(const Clock *clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock ? clock : &kSystemClock)
{
}

void ActiveMeetingCoordinator::publish(ActiveMeetingData meeting)
{
    m_currentMeeting = std::move(meeting);
    Q_EMIT currentMeetingChanged();
}

QCoro::Task<void> ActiveMeetingCoordinator::startMeetingFromWindow(MeetingWindowData window, MeetingPlatform platform)
{
    if (m_currentMeeting)
        co_return;
    publish(ActiveMeetingData::windowStart(window, platform, m_clock->now()));
}

QCoro::Task<void> ActiveMeetingCoordinator::startMeetingFromCalendarEvent(CalendarEvent event)
{
    if (m_currentMeeting)
        co_return;
    publish(ActiveMeetingData::calendarStart(event, m_clock->now()));
    Diagnostics::print(QStringLiteral("✅ ActiveMeetingCoordinator: Created meeting from calendar event"));
}

QCoro::Task<void> ActiveMeetingCoordinator::startManualMeeting(QString title)
{
    Q_UNUSED(title)
    if (m_currentMeeting) {
        Diagnostics::print(QStringLiteral("⚠️ ActiveMeetingCoordinator: Cannot create meeting - one already exists"));
        co_return;
    }
    publish(ActiveMeetingData::manualStart(m_clock->now()));
    Diagnostics::print(QStringLiteral("✅ ActiveMeetingCoordinator: Created meeting manually"));
}

QCoro::Task<void> ActiveMeetingCoordinator::attachWindow(MeetingWindowData window)
{
    if (!m_currentMeeting) {
        Diagnostics::print(QStringLiteral("⚠️ ActiveMeetingCoordinator: Cannot attach window - no active meeting"));
        co_return;
    }
    ActiveMeetingData meeting = *m_currentMeeting;
    meeting.window = window;
    meeting.hasSeenMeetingWindow = true;
    publish(meeting);
    const bool disable = ActiveMeetingData::disablesAutoEndDetection(window);
    if (disable != meeting.disableAutoEndDetection) {
        meeting.disableAutoEndDetection = disable;
        publish(meeting);
    }
    Diagnostics::print(QStringLiteral("✅ ActiveMeetingCoordinator: Attached window to existing meeting"));
}

QCoro::Task<void> ActiveMeetingCoordinator::attachCalendarEvent(CalendarEvent event)
{
    if (!m_currentMeeting) {
        Diagnostics::print(QStringLiteral("⚠️ ActiveMeetingCoordinator: Cannot attach calendar event - no active meeting"));
        co_return;
    }
    ActiveMeetingData meeting = *m_currentMeeting;
    meeting.calendarEvent = std::move(event);
    meeting.hasSeenCalendarEvent = true;
    publish(std::move(meeting));
    Diagnostics::print(QStringLiteral("✅ ActiveMeetingCoordinator: Attached calendar event to existing meeting"));
}

ActiveMeetingCoordinator *ActiveMeetingCoordinator::shared()
{
    return SharedInstance<ActiveMeetingCoordinator>::get();
}
