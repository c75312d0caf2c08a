/*
 * Runs the periodic window check behind MeetingEndDetector. Each timer timeout launches
 * checkForMeetingEnd, which reads the coordinator's current meeting and asks the window inspector
 * about its window. When that window is not on screen, it suspends the meeting's end detection
 * through the coordinator and then shows the overlay's prompt. start and stop only drive the
 * timer, and isRunning reads it, so a check that is still waiting on the inspector notices a stop
 * after it resumes.
 */
#include "session/meeting_end_detector.h"

#include "detection/ignored_meetings_helper.h"
#include "platform/clock/timer.h"
#include "session/active_meeting_coordinator.h"
#include "session/meeting_overlay_control.h"

#include <QPointer>

MeetingEndDetector::MeetingEndDetector(ActiveMeetingCoordinator &coordinator, IgnoredMeetingsHelper &ignoredMeetings,
                                       WindowSystem &windowSystem, MeetingOverlayControl &overlay, const Clock &clock,
                                       TimerSource &timers, QObject *parent)
    : QObject(parent)
    , m_coordinator(coordinator)
    , m_ignoredMeetings(ignoredMeetings)
    , m_overlay(overlay)
    , m_windowInspector(windowSystem, clock)
    , m_timer(timers.makeTimer())
{
    // Never fails, so nothing is lost when the task ends on its own.
    connect(m_timer.get(), &Timer::timeout, this, [this] { checkForMeetingEnd(); });
}

MeetingEndDetector::~MeetingEndDetector() = default;

void MeetingEndDetector::start()
{
    m_timer->stop();
    m_timer->start(kInterval);
}

void MeetingEndDetector::stop()
{
    m_timer->stop();
}

bool MeetingEndDetector::isRunning() const
{
    return m_timer->isActive();
}

QCoro::Task<void> MeetingEndDetector::checkForMeetingEnd()
{
    const std::optional<ActiveMeetingData> &meeting = m_coordinator.currentMeeting();
    if (!meeting || m_ignoredMeetings.isEndDetectionSuppressed(meeting->id) || meeting->disableAutoEndDetection
        || !meeting->window || !meeting->window->windowID)
        co_return;
    // The id and window id are copied before the await, because after the inspector answers the
    // coordinator's reference may point at another meeting or at none.
    const QUuid meetingId = meeting->id;
    const quint32 windowID = *meeting->window->windowID;
    // The QPointer becomes null if the detector is destroyed during the await, so the coroutine
    // then touches no member.
    QPointer<MeetingEndDetector> self(this);
    const WindowPresence presence = co_await m_windowInspector.windowExists(windowID, meeting->window->bundleID);
    if (!self || !isRunning() || presence == WindowPresence::onScreen)
        co_return;
    // A window list that cannot be read counts as gone: the user is asked rather than left unwatched.
    const std::optional<ActiveMeetingData> &current = m_coordinator.currentMeeting();
    if (!current || current->id != meetingId || !current->window || current->window->windowID != windowID
        || current->disableAutoEndDetection || m_ignoredMeetings.isEndDetectionSuppressed(meetingId))
        co_return;
    handleMeetingEnded();
}

void MeetingEndDetector::handleMeetingEnded()
{
    // Suspension comes first, so a tick that follows finds the meeting suppressed and returns
    // before prompting again.
    m_coordinator.suppressEndDetectionForCurrentMeeting();
    m_overlay.showMeetingEndedPrompt();
}
