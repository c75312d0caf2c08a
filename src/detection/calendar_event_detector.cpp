/*
 * Checks today's calendar events on a timer and acts on those starting within the trigger window.
 * It attaches such an event to a tracked meeting that has none, or raises the calendar prompt with
 * join and decline actions. The monitor supplies the list and the ignore list filters out declined
 * events. The clock gives both the lead time and the log stamp, and the injected screen area
 * places the prompt.
 */
#include "detection/calendar_event_detector.h"

#include "core/date_text.h"
#include "core/diagnostics.h"
#include "core/tasks.h"
#include "detection/calendar_event_monitor.h"
#include "detection/ignored_meetings_helper.h"
#include "detection/meeting_prompt_presenter.h"
#include "platform/clock/clock.h"
#include "platform/clock/timer.h"
#include "session/active_meeting_coordination.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

CalendarEventDetector::CalendarEventDetector(CalendarEventMonitor &monitor, ActiveMeetingCoordination &coordinator,
                                             IgnoredMeetingsHelper &ignoredMeetings, MeetingPromptPresenter &prompts,
                                             const Clock &clock, TimerSource &timers, ScreenArea screenArea,
                                             QObject *parent)
    : QObject(parent)
    , m_monitor(monitor)
    , m_coordinator(coordinator)
    , m_ignoredMeetings(ignoredMeetings)
    , m_prompts(prompts)
    , m_clock(clock)
    , m_timer(timers.makeTimer())
    , m_screenArea(std::move(screenArea))
{
    // Each tick runs the check again; only start() starts the timer.
    connect(m_timer.get(), &Timer::timeout, this, &CalendarEventDetector::checkUpcomingEvents);
}

CalendarEventDetector::~CalendarEventDetector() = default;

void CalendarEventDetector::start()
{
    m_timer->start(kInterval);
    // Checks at once, so an event already close does not wait a full 10-second interval.
    checkUpcomingEvents();
}

void CalendarEventDetector::stop()
{
    m_timer->stop();
}

bool CalendarEventDetector::isRunning() const
{
    return m_timer->isActive();
}

void CalendarEventDetector::checkUpcomingEvents()
{
    const QList<CalendarEvent> events = m_monitor.upcomingEvents();
    const QDateTime now = m_clock.now();
    for (const CalendarEvent &event : events) {
        // Declined events and events without a start time are skipped before any time arithmetic.
        if (m_ignoredMeetings.isCalendarEventDismissed(event.eventId) || !event.startTimestampUtc)
            continue;
        // Only events still ahead by at most 60 seconds count. A lead of 45000 ms qualifies, 90000
        // ms waits for a later check, and an event that has already started (lead 0 or less) is
        // never raised.
        const qint64 leadMilliseconds = now.msecsTo(*event.startTimestampUtc);
        if (leadMilliseconds > 0 && leadMilliseconds <= std::chrono::milliseconds(kTriggerWindow).count())
            handleCalendarEvent(event);
    }
}

void CalendarEventDetector::handleCalendarEvent(const CalendarEvent &event)
{
    const QString stamp = QLatin1Char('[') + DateText::mediumTime(m_clock.now()) + QLatin1Char(']');
    if (m_coordinator.currentMeeting()) {
        Diagnostics::print(stamp
                           + QStringLiteral("🔄 CalendarEventDetector: Handling calendar event with active meeting"));
        attachToActiveMeeting(event);
    } else {
        Diagnostics::print(stamp
                           + QStringLiteral("🔄 CalendarEventDetector: Handling calendar event without active meeting"));
        showCalendarPrompt(event);
    }
}

void CalendarEventDetector::attachToActiveMeeting(const CalendarEvent &event)
{
    const std::optional<ActiveMeetingData> &meeting = m_coordinator.currentMeeting();
    // Attached only while the meeting has no calendar event yet; the attach runs as a launched
    // task, so a failure is logged rather than lost.
    if (meeting && !meeting->hasSeenCalendarEvent)
        Tasks::launch(QStringLiteral("Attaching the calendar event"), m_coordinator.attachCalendarEvent(event));
}

void CalendarEventDetector::showCalendarPrompt(const CalendarEvent &event)
{
    // Raised at every check until the event begins, also while its last prompt is still on the
    // screen: the new prompt takes the old one's place (which then answers nothing) and brings
    // it forward again.
    const std::optional<QRect> area = m_screenArea();
    // With no screen there is nowhere to put the prompt; the event is raised again at the next
    // check while it is still in the window.
    if (!area)
        return;
    QPointer<CalendarEventDetector> self(this);
    PromptActions actions;
    // Join copies the whole event and starts the meeting as a launched task; decline keeps only
    // the identifier, which is all that dismissing needs.
    actions.onJoin = [self, event] {
        if (self)
            Tasks::launch(QStringLiteral("Meeting start"), self->m_coordinator.startMeetingFromCalendarEvent(event));
    };
    actions.onDecline = [self, eventId = event.eventId] {
        if (self)
            self->m_ignoredMeetings.dismissCalendarEvent(eventId);
    };
    m_prompts.showCalendarMeetingPrompt(event, promptFrame(*area), std::move(actions));
}

QRect CalendarEventDetector::promptFrame(const QRect &availableArea)
{
    // For an area at (0, 25) sized 1920 by 1055, x = 0 + 1920 - 350 - 10 = 1560 and y = 25 + 20 =
    // 45, giving a 350 by 160 frame at the top right.
    return QRect(QPoint(availableArea.x() + availableArea.width() - kPromptSize.width() - 10, availableArea.y() + 20),
                 kPromptSize);
}

std::optional<QRect> CalendarEventDetector::mainScreenArea()
{
    // primaryScreen returns null when the application has no screen, and that becomes no area.
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    return screen->availableGeometry();
}

#include "moc_calendar_event_detector.cpp"
