/*
 * Reminds the user to prepare for external meetings about to start. A timer from the injected
 * timer source calls checkUpcomingMeetings every interval, and startMonitoring also checks at
 * once. A check does nothing while a meeting is current; otherwise each event it prompts for is
 * recorded by id, so it is offered only once. The prompt sits at the primary screen's top-right,
 * and its join action reaches openPreparation only while the service still exists.
 */
#include "overlay/meeting_prep_notification_service.h"

#include "api/calendar_event.h"
#include "detection/calendar_event_monitor.h"
#include "overlay/overlay_prompt_presenter.h"
#include "platform/clock/clock.h"
#include "platform/clock/timer.h"
#include "session/active_meeting_coordination.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

MeetingPrepNotificationService::MeetingPrepNotificationService(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_dependencies(std::move(dependencies))
    , m_monitoringTimer(m_dependencies.timers.makeTimer())
{
    connect(m_monitoringTimer.get(), &Timer::timeout, this, &MeetingPrepNotificationService::checkUpcomingMeetings);
}

MeetingPrepNotificationService::~MeetingPrepNotificationService() = default;

bool MeetingPrepNotificationService::isMonitoring() const
{
    return m_monitoringTimer->isActive();
}

void MeetingPrepNotificationService::startMonitoring()
{
    const bool wasMonitoring = isMonitoring();
    // Starting a running timer restarts it, so the signal is sent only on the change from stopped
    // to monitoring.
    m_monitoringTimer->start(kMonitoringInterval);
    if (!wasMonitoring)
        Q_EMIT isMonitoringChanged(true);
    checkUpcomingMeetings();
}

void MeetingPrepNotificationService::stopMonitoring()
{
    if (!isMonitoring())
        return;
    m_monitoringTimer->stop();
    Q_EMIT isMonitoringChanged(false);
}

void MeetingPrepNotificationService::checkUpcomingMeetings()
{
    if (m_dependencies.coordinator.currentMeeting())
        return;
    const QList<CalendarEvent> events = m_dependencies.calendar.upcomingEvents();
    const QDateTime now = m_dependencies.clock.now();
    for (const CalendarEvent &event : events) {
        if (m_promptedMeetings.contains(event.eventId) || !event.isExternalMeeting || !event.startTimestampUtc)
            continue;
        const qint64 millisecondsToStart = now.msecsTo(*event.startTimestampUtc);
        // With the 300-second window, an event 240000 ms away is prompted; one already started (0
        // or less) or 360000 ms away is skipped, and the latter may come up at a later check.
        if (millisecondsToStart <= 0 || millisecondsToStart > kPrepWindowSeconds * 1000)
            continue;
        // Recorded before showing, so an event is not offered again even when no screen lets the
        // prompt show.
        m_promptedMeetings.insert(event.eventId);
        showPrepPrompt(event);
    }
}

void MeetingPrepNotificationService::showPrepPrompt(const CalendarEvent &event)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return; // nowhere to show it
    const QRect area = screen->availableGeometry();
    const QSize size = OverlayPromptPresenter::kMeetingPrepSize;
    // With an available area at x 0 and width 1920, the prompt's left edge is 1920 minus its width
    // minus 20.
    const QRect frame(QPoint(area.x() + area.width() - size.width() - 20, area.y() + 20), size);
    QPointer<MeetingPrepNotificationService> self(this);
    PromptActions actions;
    actions.onJoin = [self, eventId = event.eventId] {
        if (self)
            self->m_dependencies.openPreparation(eventId);
    };
    m_dependencies.prompts.showMeetingPrepPrompt(event, frame, std::move(actions));
}
