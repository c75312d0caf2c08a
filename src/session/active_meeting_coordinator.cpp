/*
 * Carries out every change of the tracked meeting and keeps its live session beside it. Each start
 * returns at once while a meeting is tracked; otherwise it builds the record and the session
 * metadata and goes through start(). start() publishes the meeting before awaiting the backend
 * creation, then checks that the meeting is still current. endMeeting takes the session out of
 * m_currentSession at once and counts itself in m_endsUnderway until the transcription has stopped
 * and the session has ended, so a new meeting can start meanwhile with its own session. The
 * session manager's inactivity signal leads to an automatic end dated at the last transcript.
 */
#include "session/active_meeting_coordinator.h"

#include "core/diagnostics.h"
#include "core/tasks.h"
#include "detection/ignored_meetings_helper.h"
#include "platform/clock/clock.h"
#include "core/date_text.h"
#include "session/meeting_overlay_control.h"
#include "session/meeting_session_manager.h"
#include "session/meeting_transcription_control.h"

#include <QPointer>

ActiveMeetingCoordinator::ActiveMeetingCoordinator(MeetingSessionManager &sessionManager, MeetingOverlayControl &overlay,
                                                   MeetingTranscriptionControl &transcriptions,
                                                   IgnoredMeetingsHelper &ignoredMeetings, const Clock &clock,
                                                   QObject *parent)
    : QObject(parent)
    , m_sessionManager(sessionManager)
    , m_overlay(overlay)
    , m_transcriptions(transcriptions)
    , m_ignoredMeetings(ignoredMeetings)
    , m_clock(clock)
{
    connect(&m_sessionManager, &MeetingSessionManager::sessionInactive, this,
            &ActiveMeetingCoordinator::endInactiveMeeting);
}

void ActiveMeetingCoordinator::endInactiveMeeting(const std::shared_ptr<MeetingSession> &session)
{
    // A null session, or one that is not the current meeting's (its meeting already ended or was
    // replaced), ends nothing, so a late inactivity report is dropped.
    if (!session || session != m_currentSession)
        return;
    // It ended when it was last heard.
    Tasks::launch(QStringLiteral("Ending the inactive meeting"),
                  endMeeting(true, LiveTranscription::kKeptAudioWait, session->lastTranscriptUpdateTime));
}

void ActiveMeetingCoordinator::publish(std::optional<ActiveMeetingData> meeting)
{
    m_currentMeeting = std::move(meeting);
    // Emitted on every publish, even when nothing changed, so attachWindow may emit twice in a
    // row.
    Q_EMIT currentMeetingChanged();
}

QCoro::Task<bool> ActiveMeetingCoordinator::start(ActiveMeetingData meeting, LiveMeetingMetadata metadata)
{
    // Published before the backend call, so a second start during the await sees a tracked meeting
    // and returns; the local copy keeps the id for the check below.
    publish(meeting);
    const std::shared_ptr<MeetingSession> session = m_sessionManager.openSession(std::move(metadata));
    m_currentSession = session;
    // The coordinator may be destroyed during the await; after it, members are touched only when
    // self is still set.
    QPointer<ActiveMeetingCoordinator> self(this);
    co_await m_sessionManager.createLiveMeeting(session);
    // If endMeeting ran during the creation, m_currentMeeting is empty or holds another id, and no
    // transcription starts for a session whose end is already under way.
    if (!self || !isCurrent(meeting.id))
        co_return false;
    m_transcriptions.startIfNone(session);
    m_overlay.showAssistant();
    co_return true;
}

QString ActiveMeetingCoordinator::timeStamp() const
{
    return QLatin1Char('[') + DateText::mediumTime(m_clock.now()) + QLatin1Char(']');
}

QCoro::Task<void> ActiveMeetingCoordinator::startMeetingFromWindow(MeetingWindowData window, MeetingPlatform platform)
{
    if (m_currentMeeting)
        co_return;
    // The session metadata comes from the session manager, built from the platform and the window
    // title.
    LiveMeetingMetadata metadata = m_sessionManager.windowMeetingMetadata(platform, window.title);
    co_await start(ActiveMeetingData::windowStart(window, platform, m_clock.now()), std::move(metadata));
}

QCoro::Task<void> ActiveMeetingCoordinator::startMeetingFromCalendarEvent(CalendarEvent event)
{
    if (m_currentMeeting)
        co_return;
    LiveMeetingMetadata metadata{event.eventId, m_clock.now(), event.meetingApp, event.eventTitle};
    if (co_await start(ActiveMeetingData::calendarStart(event, m_clock.now()), std::move(metadata)))
        Diagnostics::print(QStringLiteral("✅ ActiveMeetingCoordinator: Created meeting from calendar event"));
}

QCoro::Task<void> ActiveMeetingCoordinator::startManualMeeting(QString title)
{
    if (m_currentMeeting) {
        Diagnostics::print(QStringLiteral("⚠️ ActiveMeetingCoordinator: Cannot create meeting - one already exists"));
        co_return;
    }
    LiveMeetingMetadata metadata{std::nullopt, m_clock.now(), MeetingPlatform::other, std::move(title)};
    if (co_await start(ActiveMeetingData::manualStart(m_clock.now()), std::move(metadata)))
        Diagnostics::print(QStringLiteral("✅ ActiveMeetingCoordinator: Created meeting manually"));
}

QCoro::Task<void> ActiveMeetingCoordinator::attachWindow(MeetingWindowData window)
{
    if (!m_currentMeeting) {
        Diagnostics::print(QStringLiteral("⚠️ ActiveMeetingCoordinator: Cannot attach window - no active meeting"));
        co_return;
    }
    // A copy is changed and republished whole, as ActiveMeetingData is handled as a value.
    ActiveMeetingData meeting = *m_currentMeeting;
    meeting.window = window;
    meeting.hasSeenMeetingWindow = true;
    publish(meeting);
    // A calendar start has the flag true; attaching a desktop-app window makes it false and
    // publishes a second time, while a browser window leaves it true and publishes once.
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

QCoro::Task<void> ActiveMeetingCoordinator::endMeeting(bool automatic, std::chrono::milliseconds keptAudioWait,
                                                       std::optional<QDateTime> endedAt)
{
    Diagnostics::print(QStringLiteral("🔄 ActiveMeetingCoordinator: Ending meeting Triggered"));
    QPointer<ActiveMeetingCoordinator> self(this);
    // The meeting ended now (or when given), however long its kept audio and its last sync take.
    const QDateTime end = endedAt.value_or(m_clock.now());
    if (!m_currentMeeting) {
        Diagnostics::print(timeStamp() + QStringLiteral("⚠️ ActiveMeetingCoordinator: Cannot end meeting - none exists"));
        co_return;
    }
    const ActiveMeetingData meeting = *m_currentMeeting;
    // The session of this meeting: another meeting may start while this one ends.
    std::shared_ptr<MeetingSession> session = std::exchange(m_currentSession, nullptr);
    // Only a user end of a meeting with a window starts the cooldown; automatic ends let detection
    // find the same window again.
    if (!automatic && meeting.window)
        m_ignoredMeetings.addUserEndedCooldown(*meeting.window);
    // Counted before publishing, so isEnding is already true for listeners of
    // currentMeetingChanged.
    ++m_endsUnderway;
    publish(std::nullopt);
    // On disk before the kept audio's wait, which a crash or a second signal may cut short.
    m_sessionManager.noteEndAsked(session, end);
    // Awaited before endSession, so the session ends only once the transcription has stopped.
    co_await m_transcriptions.stopRunning(keptAudioWait);
    // If the coordinator is destroyed during an await, the rest is skipped, including the
    // decrement of m_endsUnderway and meetingEnded.
    if (!self)
        co_return;
    co_await m_sessionManager.endSession(std::move(session), end);
    if (!self)
        co_return;
    // Lifts any end-detection suppression keyed by this meeting's id once its end is done.
    m_ignoredMeetings.resumeEndDetection(meeting.id);
    --m_endsUnderway;
    Diagnostics::print(timeStamp() + QStringLiteral(" ✅ ActiveMeetingCoordinator: Ended meeting"));
    Q_EMIT meetingEnded();
}

void ActiveMeetingCoordinator::shortenEnds(std::chrono::milliseconds keptAudioWait)
{
    // Always called, since the last syncs of ends still to come are bounded too; stops are
    // shortened only while an end is under way.
    m_sessionManager.sendLastSyncsOnce();
    if (isEnding())
        m_transcriptions.shortenStops(keptAudioWait);
}

void ActiveMeetingCoordinator::suppressEndDetectionForCurrentMeeting()
{
    // With no tracked meeting nothing is suppressed.
    if (m_currentMeeting)
        m_ignoredMeetings.suppressEndDetection(m_currentMeeting->id);
}

#include "moc_active_meeting_coordinator.cpp"
