/*
 * Keeps the tracked meeting in step with a live meeting on the backend. openSession makes a
 * MeetingSession, journals it under the keep root and makes it current. createLiveMeeting creates
 * the meeting on the backend and starts a sync timer. Each tick sends the transcript and, once the
 * last line is older than kInactivityThreshold, emits sessionInactive. endSession waits for any
 * creation or sync in flight, makes its last tries with a bounded back-off, asks for processing,
 * and removes the journal only when all of it went through and no audio is kept. The id stored in
 * settings, m_liveMeetings and m_processing together tell a meeting of this run from one an
 * earlier run left unfinished.
 */
#include "session/meeting_session_manager.h"

#include "core/back_off.h"
#include "core/diagnostics.h"
#include "core/error.h"
#include "core/tasks.h"
#include "detection/calendar_event_monitor.h"
#include "platform/clock/clock.h"
#include "platform/clock/signal_wait.h"
#include "platform/clock/timer.h"
#include "platform/clock/timer_source_delay.h"
#include "session/live_transcript_sink.h"
#include "session/meeting_tracking_api.h"
#include "session/processing_retry_policy.h"
#include "transcription/audio_keep.h"
#include "transcription/live_transcription.h"
#include "transcription/reconnect_backoff.h"

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QSettings>

namespace {

// One meeting's transcription hands its lines to that meeting's session, whatever meeting is
// current when they come (the last turns of a meeting that ends come while the next one runs).
class SessionTranscriptSink final : public LiveTranscriptSink
{
public:
    // The manager is held through a QPointer, so lines that arrive after the manager is gone are
    // dropped. The session is shared, so it lives as long as its transcription holds the sink.
    SessionTranscriptSink(MeetingSessionManager &manager, std::shared_ptr<MeetingSession> session)
        : m_manager(&manager)
        , m_session(std::move(session))
    {
    }

    void updateTranscript(QList<TranscriptSegment> transcript) override
    {
        if (m_manager)
            m_manager->updateTranscript(m_session, std::move(transcript));
    }
    void holdKeptAudio(bool held) override
    {
        if (m_manager)
            m_manager->holdKeptAudio(m_session, held);
    }

private:
    QPointer<MeetingSessionManager> m_manager;
    const std::shared_ptr<MeetingSession> m_session;
};

// Prints the wait in seconds with its fraction, e.g. 2500 ms as 2.5 s.
void printCreatingAgainIn(std::chrono::milliseconds wait)
{
    Diagnostics::print(
        QStringLiteral("🔄 Creating the meeting on the server again in %1 s...").arg(double(wait.count()) / 1000.0));
}

} // namespace

MeetingSessionManager::MeetingSessionManager(MeetingTrackingAPI &api, const CalendarEventMonitor &calendar,
                                             QSettings &settings, const Clock &clock, TimerSource &timers,
                                             QString keepRoot, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_calendar(calendar)
    , m_settings(settings)
    , m_clock(clock)
    , m_timers(timers)
    , m_keepRoot(std::move(keepRoot))
    , m_syncTimer(timers.makeTimer())
    , m_aliveTimer(timers.makeTimer())
{
    connect(m_syncTimer.get(), &Timer::timeout, this, &MeetingSessionManager::onSyncTick);
    // The alive timer only runs after a journaled session opens; noteAlive stops it once there is
    // nothing to mark.
    connect(m_aliveTimer.get(), &Timer::timeout, this, &MeetingSessionManager::noteAlive);
}

MeetingSessionManager::~MeetingSessionManager() = default;

// Returns the first upcoming event, in the monitor's order, whose start lies between now and
// minutes ahead and whose app matches platform; other on either side matches anything. With
// minutes 5, an event due in 3 minutes matches; one that started 1 minute ago (a negative lead) or
// is due in 6 minutes does not; an event without a start is skipped.
std::optional<CalendarEvent> MeetingSessionManager::findMatchingCalendarEvent(MeetingPlatform platform,
                                                                              int minutes) const
{
    const QDateTime now = m_clock.now();
    const qint64 windowMs = qint64(minutes) * 60 * 1000;
    for (const CalendarEvent &event : m_calendar.upcomingEvents()) {
        if (!event.startTimestampUtc)
            continue;
        const qint64 leadMs = now.msecsTo(*event.startTimestampUtc);
        if (leadMs < 0 || leadMs > windowMs)
            continue;
        if (platform == MeetingPlatform::other || event.meetingApp == MeetingPlatform::other
            || event.meetingApp == platform)
            return event;
    }
    return std::nullopt;
}

// A calendar event matching within kCalendarMatchMinutes gives the event id and title; otherwise
// the window title stands as the meeting's title. Either way the start is the clock's now.
LiveMeetingMetadata MeetingSessionManager::windowMeetingMetadata(MeetingPlatform platform, QString windowTitle) const
{
    LiveMeetingMetadata metadata;
    if (const std::optional<CalendarEvent> event = findMatchingCalendarEvent(platform, kCalendarMatchMinutes)) {
        metadata.calendarEventId = event->eventId;
        metadata.meetingTitleOrId = event->eventTitle;
    } else {
        metadata.meetingTitleOrId = std::move(windowTitle);
    }
    metadata.startedDateTimeUtc = m_clock.now();
    metadata.meetingApplication = platform;
    return metadata;
}

std::shared_ptr<MeetingSession> MeetingSessionManager::openSession(LiveMeetingMetadata metadata)
{
    auto session = std::make_shared<MeetingSession>(std::move(metadata), m_clock.now());
    // On disk before anything is said: a meeting the backend has not created yet (or never does in
    // this run) is created from it at a later start, with its lines.
    if (!m_keepRoot.isEmpty()) {
        // The session counts among the open keeps until endSession removes it.
        m_openKeeps.insert(session->localId);
        session->journal.emplace(AudioKeep(m_keepRoot, session->localId).directory());
        session->journal->appendMeeting(session->metadata);
        m_aliveTimer->start(kAliveNoteInterval);
    }
    // This replaces any earlier current session; that session's end clears the current session
    // only while it is still its own.
    m_currentSession = session;
    Q_EMIT currentSessionChanged();
    return session;
}

// Makes one creation try, then starts the sync timer. If that try failed with an error the retry
// policy passes, keepCreating goes on in the background. Until an id exists, ticks neither sync
// nor check inactivity, because syncToServer returns false.
QCoro::Task<void> MeetingSessionManager::createLiveMeeting(std::shared_ptr<MeetingSession> session)
{
    QPointer<MeetingSessionManager> self(this);
    bool passing = false;
    const bool created = co_await createMeetingOnServer(session, &passing);
    // A session ended (or replaced) while it was being created gets no timer.
    if (!self || session->progress.ending || m_currentSession != session)
        co_return;
    startSyncTimer(session);
    if (!created && passing)
        Tasks::launch(QStringLiteral("Live meeting creation"), keepCreating(session));
}

// Retries the creation with waits from ReconnectBackoff between kCreationFirstRetry and
// kCreationLongestRetry, with no bound on tries. It stops on success, on an error the policy does
// not pass, once the session's end begins, or when the manager is gone.
QCoro::Task<void> MeetingSessionManager::keepCreating(std::shared_ptr<MeetingSession> session)
{
    QPointer<MeetingSessionManager> self(this);
    TimerSourceDelay delay(m_timers);
    ReconnectBackoff backOff({kCreationFirstRetry, kCreationLongestRetry});
    for (;;) {
        const std::chrono::milliseconds wait = backOff.next();
        printCreatingAgainIn(wait);
        co_await delay.wait(wait);
        // Its end, once begun, tries on its own.
        if (!self || session->progress.ending)
            co_return;
        bool passing = false;
        const bool created = co_await createMeetingOnServer(session, &passing);
        if (!self || session->progress.ending)
            co_return;
        if (created) {
            // What was said meanwhile goes at once.
            if (session->needsSync && !session->progress.syncInFlight)
                co_await syncToServer(session);
            co_return;
        }
        // After an error the policy does not pass, the session stays without a backend id unless
        // its end creates it.
        if (!passing)
            co_return;
    }
}

std::shared_ptr<LiveTranscriptSink> MeetingSessionManager::transcriptSink(std::shared_ptr<MeetingSession> session)
{
    return std::make_shared<SessionTranscriptSink>(*this, std::move(session));
}

// Sends the metadata as a creation request. On success it first processes a meeting left from
// before, then records the id in the session, the settings and the journal. passing, when given,
// is set only on failure, to whether the policy keeps the meeting after that error. creating stays
// true through all of this, and endSession waits on it.
QCoro::Task<bool> MeetingSessionManager::createMeetingOnServer(std::shared_ptr<MeetingSession> session, bool *passing)
{
    QPointer<MeetingSessionManager> self(this);
    session->progress.creating = true;
    // Taken before the request, so lines that arrive during it keep needsSync set.
    const quint64 revision = session->progress.transcriptRevision;
    std::optional<CreateMeetingResponse> reply;
    QString failure;
    try {
        reply = co_await m_api.createMeeting(session->metadata);
    } catch (const Error &error) {
        failure = error.description();
        if (passing)
            *passing = ProcessingRetryPolicy::keepsMeetingAfter(error);
    }
    if (!self)
        co_return false;
    if (reply) {
        // Runs before the settings key is overwritten, so the key still names the older meeting it
        // may process.
        co_await processKeptMeeting(reply->id);
        if (!self)
            co_return false;
    }
    session->progress.creating = false;
    if (reply) {
        session->serverMeetingId = reply->id;
        // Marks the meeting as one of this run, so processKeptMeeting and unfinishedMeetingId
        // never take it for a leftover.
        m_liveMeetings.insert(reply->id);
        session->lastSyncTime = m_clock.now();
        // Nothing to send unless something was said before the backend had the meeting.
        if (session->progress.transcriptRevision == revision && session->dynamicData.transcript.isEmpty())
            session->needsSync = false;
        // Written through at once: a crash from here on must find it at the next start.
        m_settings.setValue(QLatin1String(kLiveMeetingIdKey), reply->id);
        m_settings.sync();
        if (session->journal)
            session->journal->appendMeetingId(reply->id);
        Diagnostics::print(QStringLiteral("✅ Meeting created on server: ") + reply->id);
    } else {
        Diagnostics::print(QStringLiteral("⚠️ Failed to create meeting on server: ") + failure);
    }
    // Emitted on success and failure alike; endSession's wait loops on creating and syncInFlight
    // resume on it.
    Q_EMIT sessionProgressed();
    co_return reply.has_value();
}

// Takes the whole transcript from the session's sink. The journal gets only the lines it does not
// hold yet, and the revision counter lets syncs and waits in flight notice the change.
void MeetingSessionManager::updateTranscript(const std::shared_ptr<MeetingSession> &meeting,
                                             QList<TranscriptSegment> transcript)
{
    if (!meeting)
        return;
    MeetingSession &session = *meeting;
    session.dynamicData.transcript = std::move(transcript);
    journalNewLines(session);
    session.needsSync = true;
    session.lastTranscriptUpdateTime = m_clock.now();
    ++session.progress.transcriptRevision;
    Q_EMIT transcriptionProgressed();
}

// On each alive tick, marks the current session's journal with now. It stops the timer when there
// is no current session, no journal, or the end has begun; openSession starts it again for the
// next journaled session.
void MeetingSessionManager::noteAlive()
{
    const std::shared_ptr<MeetingSession> &session = m_currentSession;
    if (!session || !session->journal || session->progress.ending) {
        m_aliveTimer->stop();
        return;
    }
    session->journal->noteAlive(m_clock.now());
}

void MeetingSessionManager::journalNewLines(MeetingSession &session)
{
    if (!session.journal)
        return;
    const QList<TranscriptSegment> &transcript = session.dynamicData.transcript;
    // The transcription only adds lines; a shorter transcript is a new one.
    if (session.journaledLines > transcript.size())
        session.journaledLines = 0;
    for (; session.journaledLines < transcript.size(); ++session.journaledLines) {
        if (!session.journal->append(transcript.at(session.journaledLines)))
            return; // said in the log; the syncs still send it
    }
}

// The signal makes a waitForKeptAudio in progress check again whether its wait is over.
void MeetingSessionManager::holdKeptAudio(const std::shared_ptr<MeetingSession> &session, bool held)
{
    if (!session)
        return;
    session->progress.keptAudioHeld = held;
    Q_EMIT transcriptionProgressed();
}

void MeetingSessionManager::onSyncTick()
{
    const std::shared_ptr<MeetingSession> session = m_currentSession;
    // A tick is skipped while an update is in flight; otherwise the sync runs detached, so ticks
    // never wait on one another.
    if (!session || session->progress.syncInFlight)
        return;
    Tasks::launch(QStringLiteral("Live meeting sync"), syncAndCheckInactivity(session));
}

QCoro::Task<void> MeetingSessionManager::syncAndCheckInactivity(std::shared_ptr<MeetingSession> session)
{
    QPointer<MeetingSessionManager> self(this);
    const bool synced = co_await syncToServer(session);
    // Inactivity is checked only after a sync that went through or was not needed, so a failing
    // backend never ends the meeting for inactivity.
    if (!self || !synced || session->progress.ending)
        co_return;
    co_await checkInactivity(session);
}

// Without a backend id it returns false, and with nothing to send it returns true; neither case
// makes a request. Otherwise it sends the whole transcript and the instant-answer logs, with
// endedAt only on the final sync. passing works as in createMeetingOnServer.
QCoro::Task<bool> MeetingSessionManager::syncToServer(std::shared_ptr<MeetingSession> session, bool *passing,
                                                      std::optional<QDateTime> endedAt)
{
    if (!session->serverMeetingId) {
        Diagnostics::print(QStringLiteral("⚠️ No server meeting ID, skipping sync"));
        co_return false;
    }
    if (!session->needsSync)
        co_return true;
    QPointer<MeetingSessionManager> self(this);
    const quint64 revision = session->progress.transcriptRevision;
    // While this is set, onSyncTick skips and endSession waits until the reply is in.
    session->progress.syncInFlight = true;
    bool sent = false;
    QString failure;
    try {
        co_await m_api.updateMeeting(*session->serverMeetingId, session->dynamicData.transcript,
                                     session->dynamicData.instantAnswerLogs, endedAt);
        sent = true;
    } catch (const Error &error) {
        failure = error.description();
        if (passing)
            *passing = ProcessingRetryPolicy::keepsMeetingAfter(error);
    }
    if (!self)
        co_return false;
    session->progress.syncInFlight = false;
    if (sent) {
        session->lastSyncTime = m_clock.now();
        // A transcript that arrived while this one was on its way still has to go.
        if (session->progress.transcriptRevision == revision)
            session->needsSync = false;
        Diagnostics::print(QStringLiteral("✅ Meeting updated on server"));
    } else {
        Diagnostics::print(QStringLiteral("⚠️ Failed to update meeting on server: ") + failure);
    }
    Q_EMIT sessionProgressed();
    co_return sent;
}

// When the session is inactive, emits sessionInactive. If the transcription holds audio kept
// through an outage, it first waits for that audio's turns and ends the session only if no line
// came in meanwhile.
QCoro::Task<void> MeetingSessionManager::checkInactivity(std::shared_ptr<MeetingSession> session)
{
    if (!isInactive(*session))
        co_return;
    if (session->progress.keptAudioHeld) {
        // One wait at a time; the ticks meanwhile only sync.
        if (session->progress.awaitingKeptAudio)
            co_return;
        QPointer<MeetingSessionManager> self(this);
        co_await waitForKeptAudio(session);
        if (!self || session->progress.ending || !isInactive(*session))
            co_return;
    }
    Diagnostics::print(QStringLiteral("⚠️ Meeting inactive for %1 minutes. Ending...")
                           .arg(std::chrono::duration_cast<std::chrono::minutes>(kInactivityThreshold).count()));
    Q_EMIT sessionInactive(session);
}

// The age must be strictly longer than kInactivityThreshold; a session without an update time is
// never inactive.
bool MeetingSessionManager::isInactive(const MeetingSession &session) const
{
    return session.lastTranscriptUpdateTime
        && session.lastTranscriptUpdateTime->msecsTo(m_clock.now())
        > std::chrono::milliseconds(kInactivityThreshold).count();
}

// The wait ends when, at a transcriptionProgressed, the audio is no longer held, the revision has
// moved or the end has begun; otherwise LiveTranscription::kKeptAudioWait ends it.
// awaitingKeptAudio marks the wait so that checkInactivity starts no second one.
QCoro::Task<void> MeetingSessionManager::waitForKeptAudio(std::shared_ptr<MeetingSession> session)
{
    QPointer<MeetingSessionManager> self(this);
    Diagnostics::print(
        QStringLiteral("⏳ Waiting for the speech kept through an outage before ending the inactive meeting"));
    session->progress.awaitingKeptAudio = true;
    const quint64 revision = session->progress.transcriptRevision;
    const auto over = [session, revision] {
        return !session->progress.keptAudioHeld || session->progress.transcriptRevision != revision
            || session->progress.ending;
    };
    // Opened once, however many changes come before the wait resumes.
    auto gate = std::make_shared<WaitGate>();
    // The gate is the context object of both connections, so they go away when the gate does at
    // the coroutine's end.
    connect(this, &MeetingSessionManager::transcriptionProgressed, gate.get(), [raw = gate.get(), over] {
        if (over())
            raw->open(true);
    });
    const std::unique_ptr<Timer> bound = m_timers.makeTimer();
    connect(bound.get(), &Timer::timeout, gate.get(), [raw = gate.get()] { raw->open(false); });
    bound->start(LiveTranscription::kKeptAudioWait);
    // If the wait is already over, for instance because the audio was released before this point,
    // the coroutine does not suspend at all.
    if (!over())
        co_await qCoro(gate.get(), &WaitGate::opened);
    if (!self)
        co_return;
    session->progress.awaitingKeptAudio = false;
}

// Ends a session once; ending also stops new work on it. It waits for a creation in flight,
// journals the end, and creates the meeting if it has no id, dropping the session if that fails.
// It then waits for a sync in flight, sends the final transcript with the end time, asks for
// processing, and clears the session from the manager.
QCoro::Task<void> MeetingSessionManager::endSession(std::shared_ptr<MeetingSession> session,
                                                    std::optional<QDateTime> endedAt)
{
    if (!session || session->progress.ending)
        co_return;
    // Without endedAt the end is now; the same time goes to the journal and to the final sync.
    const QDateTime end = endedAt.value_or(m_clock.now());
    session->progress.ending = true;
    stopSyncTimer(session);
    QPointer<MeetingSessionManager> self(this);
    // Waited for in place: g++ 12 corrupts a capturing lambda handed to a coroutine that is awaited
    // in the same expression.
    while (session->progress.creating) {
        co_await qCoro(this, &MeetingSessionManager::sessionProgressed);
        if (!self)
            co_return;
    }
    // On disk before the creation's last tries, which a crash or a quit may cut short.
    noteEndAsked(session, end);
    if (!session->serverMeetingId) {
        const bool created = co_await tryAtEnd(session, EndStep::create, end);
        if (!self)
            co_return;
        if (!created) {
            // The session is dropped without a backend meeting, and its journal is left in place.
            m_openKeeps.remove(session->localId);
            clearSession(session);
            co_return;
        }
    }
    const QString meetingId = *session->serverMeetingId;
    while (session->progress.syncInFlight) {
        co_await qCoro(this, &MeetingSessionManager::sessionProgressed);
        if (!self)
            co_return;
    }
    // Sent even when nothing is new: it tells the backend when the meeting ended. The journal keeps
    // that end for the next start should the sync fail.
    session->needsSync = true;
    const bool synced = co_await tryAtEnd(session, EndStep::sync, end);
    if (!self)
        co_return;
    // Processing is asked even when the final sync failed. settled is false only after an error
    // the policy keeps the meeting for.
    const bool settled = co_await processMeeting(meetingId);
    if (!self)
        co_return;
    // The journal goes once the meeting is whole on the backend and processed; with speech kept on
    // disk beside it, it stays to tell the next start whose speech that is.
    if (synced && settled && session->journal && !AudioKeep(m_keepRoot, session->localId).exists())
        session->journal->remove();
    m_liveMeetings.remove(meetingId);
    m_openKeeps.remove(session->localId);
    clearSession(session);
    // The settings key is cleared only when processing settled and the key still names this
    // meeting; otherwise it stays for recoverUnfinishedMeeting or processKeptMeeting to find.
    if (settled)
        forgetStoredMeeting(meetingId);
}

// Runs the creation or the final sync with kFinalSyncAttempts - 1 retries after the first try,
// spaced by BackOff from kFinalSyncFirstRetry. It stops early on an error the policy does not
// pass, or after the first failure when m_lastSyncsOnce is set and the session has a journal.
QCoro::Task<bool> MeetingSessionManager::tryAtEnd(std::shared_ptr<MeetingSession> session, EndStep step,
                                                  QDateTime endedAt)
{
    QPointer<MeetingSessionManager> self(this);
    TimerSourceDelay delay(m_timers);
    BackOff backOff(delay, kFinalSyncAttempts - 1, kFinalSyncFirstRetry);
    const bool creating = step == EndStep::create;
    for (;;) {
        bool passing = false;
        bool done = false;
        if (creating)
            done = co_await createMeetingOnServer(session, &passing);
        else
            done = co_await syncToServer(session, &passing, endedAt);
        if (done)
            co_return true;
        if (!self)
            co_return false;
        // At a quit the journal holds what was not sent: the next start sends it.
        if (!passing || !backOff.canRetry() || (m_lastSyncsOnce && session->journal))
            break;
        if (creating)
            printCreatingAgainIn(backOff.nextWait());
        else
            Diagnostics::print(QStringLiteral("🔄 Sending the meeting's last transcript again in %1 s...")
                                   .arg(double(backOff.nextWait().count()) / 1000.0));
        co_await backOff.wait();
        if (!self)
            co_return false;
    }
    if (creating)
        Diagnostics::print(
            QStringLiteral("⚠️ The meeting could not be created on the server")
            + (session->journal ? QStringLiteral(": it is created at the next start, with its transcript kept on disk")
                                : QString()));
    else
        Diagnostics::print(
            QStringLiteral(
                "⚠️ The meeting's last transcript could not be sent: its notes are made from what was sent before")
            + (session->journal ? QStringLiteral("; the rest, kept on disk, is added at the next start") : QString()));
    co_return false;
}

// Appends the end only when it differs from the one already journaled, and records it only when
// the append succeeded, so a failed write is tried again on a later call.
void MeetingSessionManager::noteEndAsked(const std::shared_ptr<MeetingSession> &session, const QDateTime &endedAt)
{
    if (session && session->journal && session->journaledEnd != endedAt && session->journal->appendEnd(endedAt))
        session->journaledEnd = endedAt;
}

QCoro::Task<bool> MeetingSessionManager::processMeeting(QString meetingId)
{
    QPointer<MeetingSessionManager> self(this);
    // m_processing holds the id while the request runs, so processKeptMeeting does not start
    // processing the same meeting a second time.
    m_processing.insert(meetingId);
    bool settled = true;
    try {
        const ProcessMeetingResponse reply = co_await m_api.processMeeting(meetingId);
        Diagnostics::print(QStringLiteral("✅ Meeting processing started: ") + reply.status);
    } catch (const Error &error) {
        Diagnostics::print(QStringLiteral("⚠️ Failed to start meeting processing: ") + error.description());
        settled = !ProcessingRetryPolicy::keepsMeetingAfter(error);
    }
    if (self)
        m_processing.remove(meetingId);
    co_return settled;
}

// Processes the meeting a previous run left in settings, just before the new meeting's id
// overwrites the key. A failure is only reported, because the key is about to name the new
// meeting.
QCoro::Task<void> MeetingSessionManager::processKeptMeeting(QString newMeetingId)
{
    const QString keptId = m_settings.value(QLatin1String(kLiveMeetingIdKey)).toString();
    // Nothing kept, or a meeting of this run: still live, its end (its last sync) under way, or being
    // processed already.
    if (keptId.isEmpty() || keptId == newMeetingId || m_liveMeetings.contains(keptId) || m_processing.contains(keptId))
        co_return;
    Diagnostics::print(QStringLiteral("⚠️ Found unfinished meeting: ") + keptId
                       + QStringLiteral(". Ending and processing..."));
    QPointer<MeetingSessionManager> self(this);
    const bool settled = co_await processMeeting(keptId);
    if (self && !settled)
        Diagnostics::print(QStringLiteral("⚠️ Unfinished meeting ") + keptId
                           + QStringLiteral(" is replaced by the new live meeting and will not be processed"));
}

// Returns the stored id, or an empty string when none is stored or it belongs to a meeting live in
// this run.
QString MeetingSessionManager::unfinishedMeetingId() const
{
    const QString meetingId = m_settings.value(QLatin1String(kLiveMeetingIdKey)).toString();
    // A meeting of this run is live or ending, not unfinished.
    if (m_liveMeetings.contains(meetingId))
        return {};
    return meetingId;
}

// Processes the meeting named in settings when it is not live in this run, and clears the key once
// processing has settled.
QCoro::Task<void> MeetingSessionManager::recoverUnfinishedMeeting()
{
    const QString meetingId = unfinishedMeetingId();
    if (meetingId.isEmpty())
        co_return;
    Diagnostics::print(QStringLiteral("⚠️ Found unfinished meeting: ") + meetingId
                       + QStringLiteral(". Ending and processing..."));
    co_await processRecoveredMeeting(meetingId);
}

QCoro::Task<void> MeetingSessionManager::processRecoveredMeeting(QString meetingId)
{
    QPointer<MeetingSessionManager> self(this);
    const bool settled = co_await processMeeting(meetingId);
    if (self && settled)
        forgetStoredMeeting(meetingId);
}

// One timer serves one session, and starting it for a session replaces the one before. The session
// is held weakly, only so stopSyncTimer can match it; ticks still act on the current session.
void MeetingSessionManager::startSyncTimer(const std::shared_ptr<MeetingSession> &session)
{
    m_syncTimer->stop();
    m_syncTimerSession = session;
    m_syncTimer->start(kSyncInterval);
}

void MeetingSessionManager::stopSyncTimer(const std::shared_ptr<MeetingSession> &session)
{
    // Stops only a timer that belongs to this session, so ending an older session leaves a newer
    // session's timer running.
    if (m_syncTimerSession.lock() != session)
        return;
    m_syncTimer->stop();
    m_syncTimerSession.reset();
}

void MeetingSessionManager::clearSession(const std::shared_ptr<MeetingSession> &session)
{
    // The same guard: an older session's end never clears a newer current session.
    if (m_currentSession != session)
        return;
    m_currentSession.reset();
    Q_EMIT currentSessionChanged();
}

// Removes the key only while it still names this meeting, then writes through at once, as the
// creation does.
void MeetingSessionManager::forgetStoredMeeting(const QString &meetingId)
{
    if (m_settings.value(QLatin1String(kLiveMeetingIdKey)).toString() != meetingId)
        return;
    m_settings.remove(QLatin1String(kLiveMeetingIdKey));
    m_settings.sync();
}

#include "moc_meeting_session_manager.cpp"
