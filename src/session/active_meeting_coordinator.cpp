#include "session/active_meeting_coordinator.h"

#include "core/diagnostics.h"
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
}

void ActiveMeetingCoordinator::publish(std::optional<ActiveMeetingData> meeting)
{
    m_currentMeeting = std::move(meeting);
    Q_EMIT currentMeetingChanged();
}

void ActiveMeetingCoordinator::startTranscribing()
{
    m_transcriptions.startIfNone();
    m_overlay.showAssistant();
}

QString ActiveMeetingCoordinator::timeStamp() const
{
    return QLatin1Char('[') + DateText::mediumTime(m_clock.now()) + QLatin1Char(']');
}

QCoro::Task<void> ActiveMeetingCoordinator::startMeetingFromWindow(MeetingWindowData window, MeetingPlatform platform)
{
    if (m_currentMeeting)
        co_return;
    const ActiveMeetingData meeting = ActiveMeetingData::windowStart(window, platform, m_clock.now());
    publish(meeting);
    QPointer<ActiveMeetingCoordinator> self(this);
    co_await m_sessionManager.startLiveMeeting(platform, window.title);
    if (!self || !isCurrent(meeting.id))
        co_return;
    startTranscribing();
}

QCoro::Task<void> ActiveMeetingCoordinator::startMeetingFromCalendarEvent(CalendarEvent event)
{
    if (m_currentMeeting)
        co_return;
    const ActiveMeetingData meeting = ActiveMeetingData::calendarStart(event, m_clock.now());
    publish(meeting);
    LiveMeetingMetadata metadata{event.eventId, m_clock.now(), event.meetingApp, event.eventTitle};
    QPointer<ActiveMeetingCoordinator> self(this);
    co_await m_sessionManager.startSession(std::move(metadata));
    if (!self || !isCurrent(meeting.id))
        co_return;
    startTranscribing();
    Diagnostics::print(QStringLiteral("✅ ActiveMeetingCoordinator: Created meeting from calendar event"));
}

QCoro::Task<void> ActiveMeetingCoordinator::startManualMeeting(QString title)
{
    if (m_currentMeeting) {
        Diagnostics::print(QStringLiteral("⚠️ ActiveMeetingCoordinator: Cannot create meeting - one already exists"));
        co_return;
    }
    const ActiveMeetingData meeting = ActiveMeetingData::manualStart(m_clock.now());
    publish(meeting);
    LiveMeetingMetadata metadata{std::nullopt, m_clock.now(), MeetingPlatform::other, std::move(title)};
    QPointer<ActiveMeetingCoordinator> self(this);
    co_await m_sessionManager.startSession(std::move(metadata));
    if (!self || !isCurrent(meeting.id))
        co_return;
    startTranscribing();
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

QCoro::Task<void> ActiveMeetingCoordinator::endMeeting(bool automatic, std::chrono::milliseconds keptAudioWait)
{
    Diagnostics::print(QStringLiteral("🔄 ActiveMeetingCoordinator: Ending meeting Triggered"));
    QPointer<ActiveMeetingCoordinator> self(this);
    // The meeting ended now, however long its kept audio and its last sync take.
    const QDateTime endedAt = m_clock.now();
    if (!m_currentMeeting) {
        Diagnostics::print(timeStamp() + QStringLiteral("⚠️ ActiveMeetingCoordinator: Cannot end meeting - none exists"));
        co_return;
    }
    const ActiveMeetingData meeting = *m_currentMeeting;
    // The session of this meeting, taken before anything can start another one.
    std::shared_ptr<MeetingSession> session = m_sessionManager.currentSession();
    if (!automatic && meeting.window)
        m_ignoredMeetings.addUserEndedCooldown(*meeting.window);
    ++m_endsUnderway;
    publish(std::nullopt);
    // On disk before the kept audio's wait, which a crash or a second signal may cut short.
    m_sessionManager.noteEndAsked(session, endedAt);
    co_await m_transcriptions.stopRunning(keptAudioWait);
    if (!self)
        co_return;
    co_await m_sessionManager.endSession(std::move(session), automatic, endedAt);
    if (!self)
        co_return;
    m_ignoredMeetings.resumeEndDetection(meeting.id);
    --m_endsUnderway;
    Diagnostics::print(timeStamp() + QStringLiteral(" ✅ ActiveMeetingCoordinator: Ended meeting"));
    Q_EMIT meetingEnded();
}

void ActiveMeetingCoordinator::shortenEnds(std::chrono::milliseconds keptAudioWait)
{
    m_sessionManager.sendLastSyncsOnce();
    if (isEnding())
        m_transcriptions.shortenStops(keptAudioWait);
}

void ActiveMeetingCoordinator::suppressEndDetectionForCurrentMeeting()
{
    if (m_currentMeeting)
        m_ignoredMeetings.suppressEndDetection(m_currentMeeting->id);
}

#include "moc_active_meeting_coordinator.cpp"
