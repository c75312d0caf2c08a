/*
 * Routes captured audio to the streaming client, or into m_pendingAudio while the stream is kept
 * open but not ready, or while earlier audio still waits. Audio actually sent is logged in
 * m_sentAudio, which times and attributes each turn. Finished turns confirm that log, and a lost
 * stream's unconfirmed audio goes back ahead of the pending audio. A new session drains the
 * pending audio through startCatchUp and catchUp, and stopStreaming runs the end inside
 * m_stopBound. noteKeptAudio is the single place hasKeptAudio is recomputed, so every step that
 * changes the pending audio or the awaited turns calls it.
 */
#include "transcription/assembly_ai_service.h"

#include "core/diagnostics.h"
#include "core/tasks.h"
#include "platform/clock/clock.h"
#include "platform/clock/delay.h"
#include "platform/clock/signal_wait.h"
#include "transcription/assembly_ai_streaming_client.h"
#include "transcription/turn_speakers.h"

#include <QPointer>

namespace {

// Starts one connection attempt of the client and lets it run to its end; the client prints and
// reports what fails.
void connectClient(AssemblyAIStreamingClient *client)
{
    // The lambda coroutine is called at once and its task is not awaited, so the catch-all keeps
    // an exception from connectToService from escaping it.
    [](AssemblyAIStreamingClient *connecting) -> QCoro::Task<> {
        try {
            co_await connecting->connectToService();
        } catch (...) {
        }
    }(client);
}

} // namespace

AssemblyAIService::AssemblyAIService(AssemblyAIStreamingClient *streamingClient, std::shared_ptr<const Clock> clock,
                                     std::shared_ptr<Delay> delay, ReconnectBackoff::Schedule reconnect,
                                     QObject *parent)
    : QObject(parent)
    , m_streamingClient(streamingClient)
    , m_clock(std::move(clock))
    , m_delay(std::move(delay))
    , m_reopening(reconnect)
    , m_sentAudio(PendingAudioBuffer::kDefaultCapacity)
    , m_catchUpTimer(this)
{
    // A precise timer keeps the ticks close to 100 ms, so the pace holds.
    m_catchUpTimer.setTimerType(Qt::PreciseTimer);
    m_catchUpTimer.setInterval(kCatchUpInterval);
    connect(&m_catchUpTimer, &QTimer::timeout, this, [this] {
        // 3.0 × 100 ms × kBytesPerSecond / 1000 gives 0.3 s of audio per tick, or three times real
        // time.
        catchUp(qsizetype(kCatchUpPace * double(kCatchUpInterval.count()) * double(PendingAudioBuffer::kBytesPerSecond)
                          / 1000.0));
    });
    // The client becomes a child, and its delegate callbacks (turns, connects, errors) land in
    // this object.
    m_streamingClient->setParent(this);
    m_streamingClient->setDelegate(this);
    connect(m_streamingClient, &AssemblyAIStreamingClient::connectionStateChanged, this,
            &AssemblyAIService::handleClientState);
}

AssemblyAIService::~AssemblyAIService()
{
    // The client is destroyed as a child only after this body, so clearing the delegate stops it
    // from calling back into a service that is being torn down.
    m_streamingClient->setDelegate(nullptr);
}

void AssemblyAIService::setAudioKeep(std::shared_ptr<AudioKeep> keep)
{
    m_keep = StreamAudioKeep(std::move(keep));
    // With a keep, the buffer is set to overflow instead of dropping its oldest audio, and what
    // overflows is spilled to disk.
    m_pendingAudio.setOverflows(m_keep.exists());
}

void AssemblyAIService::keepAudio(const QList<AudioChunk> &chunks)
{
    qsizetype bytes = 0;
    for (const AudioChunk &chunk : chunks)
        bytes += chunk.data.size();
    // The capacity is widened by exactly the incoming bytes before the chunks are prepended. For
    // example, 2 MB held plus 5 MB kept gives a 7 MB bound, so nothing is dropped.
    m_pendingAudio.widenTo(m_pendingAudio.bytes() + bytes);
    m_pendingAudio.prepend(chunks);
    noteKeptAudio();
}

void AssemblyAIService::keepOnDiskNow(bool unrecognisedToo)
{
    if (!m_keep.exists())
        return;
    // All overflow is written first, so the later writes follow it in capture order.
    spillOverflow(true);
    if (unrecognisedToo) {
        // keepUnrecognisedOnDisk also takes the pending audio, so the separate write below is not
        // needed.
        keepUnrecognisedOnDisk();
        return;
    }
    if (m_pendingAudio.isEmpty())
        return;
    if (const qsizetype dropped = m_keep.keepPending(m_pendingAudio))
        Q_EMIT audioDropped(dropped);
    noteKeptAudio();
}

void AssemblyAIService::startStreaming()
{
    connectClient(m_streamingClient);
}

void AssemblyAIService::keepStreamOpen()
{
    m_keepOpen = true;
    // An already closed stream would bring no new state change to trigger the reopen, so it is
    // scheduled here.
    if (m_streamingClient->connectionState() == AssemblyAIConnectionState::disconnected)
        scheduleReopen();
}

QCoro::Task<bool> AssemblyAIService::stopStreaming(std::chrono::milliseconds keptAudioWait)
{
    QPointer<AssemblyAIService> self(this);
    // Also once the kept audio has gone out, while its last turns are awaited.
    const bool catchingUp = m_keepOpen && m_hasKeptAudio && keptAudioWait.count() > 0;
    m_stopBound.begin(m_clock->now(), keptAudioWait);
    const auto timeLeft = [this] { return m_stopBound.timeLeft(m_clock->now()); };
    // The last turns are awaited this long; within the stop's bound once a quit has shortened it.
    const auto withinBound = [this](std::chrono::milliseconds wait) {
        return m_stopBound.withinBound(wait, m_clock->now());
    };
    if (catchingUp && !m_pendingAudio.isEmpty()) {
        Diagnostics::print(QStringLiteral("⏳ AssemblyAI: Sending %1 of kept audio before the stream closes")
                               .arg(PendingAudioBuffer::durationText(m_pendingAudio.bytes())));
        // The stream is still reopened while it is down, and the catch-up goes on at its pace.
        m_finishing = true;
        if (m_streamingClient->connectionState() == AssemblyAIConnectionState::disconnected)
            reopen();
        // Each pass waits for keptAudioSent, a shortened bound or the time left; a timeout (woken
        // false) ends the loop.
        while (!m_pendingAudio.isEmpty() && timeLeft().count() > 0) {
            // A shortened bound wakes the wait, which goes on for what is left of it.
            const bool woken = co_await waitForAnySignalOrDelay(
                this, m_delay, timeLeft(), &AssemblyAIService::keptAudioSent, &AssemblyAIService::stopShortened);
            // The service may be destroyed while suspended, so no member is touched after that.
            if (!self)
                co_return false;
            if (!woken)
                break;
        }
    }
    spillOverflow(true);
    // With m_keepOpen cleared, no reopen is scheduled and new chunks go straight to send.
    m_keepOpen = false;
    m_finishing = false;
    m_catchUpTimer.stop();
    if (m_keep.exists()) {
        // The bound holds for the last turns too, the whole stop within it when kept audio was
        // being sent (else at least kTerminationWait): what is not recognised by then goes to the keep.
        if (!m_pendingAudio.isEmpty()) {
            keepUnrecognisedOnDisk();
            // A zero wait closes at once, because the unrecognised audio is already on disk.
            co_await m_streamingClient->disconnectFromService(std::chrono::milliseconds(0));
            co_return false;
        }
        reportDroppedAudio();
        // When catching up, the wait is what is left of the bound. Otherwise it is at least
        // kTerminationWait: with keptAudioWait 0, timeLeft is 0 and kTerminationWait is used
        // unless shortenStop cut it.
        const bool recognised = co_await m_streamingClient->disconnectFromService(withinBound(
            catchingUp ? timeLeft()
                       : std::max<std::chrono::milliseconds>(AssemblyAIStreamingClient::kTerminationWait, timeLeft())));
        // Turns that never came back leave the audio unconfirmed, and it is written to the keep if
        // the service still exists.
        if (self && !recognised)
            keepUnrecognisedOnDisk();
        co_return recognised;
    }
    const bool allSent = m_pendingAudio.isEmpty();
    if (!m_pendingAudio.isEmpty()) {
        const qsizetype unsent = m_pendingAudio.bytes();
        Diagnostics::print(QStringLiteral("⚠️ AssemblyAI: Stream closed before %1 of kept audio could be sent")
                               .arg(PendingAudioBuffer::durationText(unsent)));
        // With no keep, the unsent audio is discarded, reported and counted as dropped.
        m_pendingAudio.takeAll();
        noteKeptAudio();
        Q_EMIT audioDropped(unsent);
    }
    reportDroppedAudio();
    // After a catch-up the service still recognises what it queued before it ends the conversation.
    const bool recognised = co_await m_streamingClient->disconnectFromService(
        withinBound(catchingUp ? std::max<std::chrono::milliseconds>(kCaughtUpTerminationWait, timeLeft())
                               : std::chrono::milliseconds(AssemblyAIStreamingClient::kTerminationWait)));
    co_return allSent && recognised;
}

void AssemblyAIService::shortenStop(std::chrono::milliseconds wait)
{
    // The call returns early when the bound is not shortened, so the signal and the timer fire
    // only for a real change.
    if (!m_stopBound.shorten(m_clock->now(), wait))
        return;
    // This wakes the waiting loop in stopStreaming so it re-reads timeLeft().
    Q_EMIT stopShortened();
    // The last turns may be awaited already, for longer.
    runAfter(wait, QStringLiteral("The stop's shortened bound"), [this] { m_streamingClient->endTerminationWait(); });
}

void AssemblyAIService::handleAudioChunk(const AudioChunk &chunk)
{
    m_speakerTracker.record(chunk.source, m_clock->now());
    // Once anything is pending, new chunks queue behind it even when the client is ready, so audio
    // reaches the stream in capture order.
    if (m_keepOpen && (!m_streamingClient->isReadyForAudio() || !m_pendingAudio.isEmpty())) {
        m_pendingAudio.append(chunk);
        spillOverflow(false);
        noteKeptAudio();
        return;
    }
    send(chunk);
}

void AssemblyAIService::send(const AudioChunk &chunk)
{
    // Only chunks that reach a ready stream are logged, so the log's millisecond offsets match
    // what the service heard.
    if (m_streamingClient->isReadyForAudio()) {
        m_sentAudio.append(chunk);
        m_reopening.audioSent(m_clock->now());
    }
    m_streamingClient->sendAudio(chunk.data);
}

void AssemblyAIService::handleClientState(AssemblyAIConnectionState state)
{
    const bool wasConnected = m_isConnected;
    m_isConnected = state == AssemblyAIConnectionState::connected;
    if (m_isConnected) {
        m_reopening.streamBegan(m_clock->now());
        m_sentAudio.startStream();
        startCatchUp();
    } else {
        m_catchUpTimer.stop();
        m_reopening.streamLost();
        // The turns awaited are those of this stream: what it had not finished is kept again below.
        m_keptAudioTurns.streamLost();
        // What the lost stream had not finished recognising is sent again, before what was kept.
        if (wasConnected && m_keepOpen) {
            // Unconfirmed audio was captured before anything pending, so it goes in front.
            m_pendingAudio.prepend(m_sentAudio.takeUnconfirmed());
            m_pendingAudio.addDroppedBytes(m_sentAudio.takeDroppedBytes());
            spillOverflow(false);
        }
        noteKeptAudio();
        // Only a full disconnect reopens; intermediate states wait for it.
        if (state == AssemblyAIConnectionState::disconnected && m_keepOpen)
            scheduleReopen();
    }
    Q_EMIT isConnectedChanged(m_isConnected);
    if (state == AssemblyAIConnectionState::disconnected)
        Q_EMIT connectionEnded();
}

void AssemblyAIService::scheduleReopen()
{
    const std::optional<StreamReopening::Scheduled> scheduled = m_reopening.schedule(m_finishing);
    if (!scheduled)
        return;
    Diagnostics::print(
        QStringLiteral("🔄 AssemblyAI: Reconnecting in %1 s...").arg(double(scheduled->wait.count()) / 1000.0));
    // The ticket makes a wait that a newer schedule has replaced do nothing when it fires.
    runAfter(scheduled->wait, QStringLiteral("Reconnect"), [this, ticket = scheduled->ticket] {
        if (m_reopening.isCurrent(ticket))
            reopen();
    });
}

void AssemblyAIService::runAfter(std::chrono::milliseconds wait, const QString &what, std::function<void()> then)
{
    Tasks::launch(what,
                  [](QPointer<AssemblyAIService> self, std::shared_ptr<Delay> delay, std::chrono::milliseconds duration,
                     std::function<void()> work) -> QCoro::Task<void> {
                      // The arguments are parameters rather than lambda captures, so they live in
                      // the coroutine frame after the temporary lambda is gone.
                      co_await delay->wait(duration);
                      // The QPointer is checked after the delay, so the work never runs on a
                      // destroyed service.
                      if (self)
                          work();
                  }(this, m_delay, wait, std::move(then)));
}

void AssemblyAIService::awaitKeptAudioTurns()
{
    // The end offset of the sent audio is the mark a later finished turn must reach; if none does
    // within kCaughtUpTerminationWait, timeOut clears the wait for this ticket.
    const quint64 ticket = m_keptAudioTurns.await(m_sentAudio.endMs());
    runAfter(kCaughtUpTerminationWait, QStringLiteral("Kept audio's last turns"), [this, ticket] {
        if (m_keptAudioTurns.timeOut(ticket))
            noteKeptAudio();
    });
}

void AssemblyAIService::reopen()
{
    // The attempt is recorded with m_reopening even when it goes no further.
    m_reopening.reopening();
    if (!m_keepOpen || m_streamingClient->connectionState() != AssemblyAIConnectionState::disconnected)
        return;
    connectClient(m_streamingClient);
}

void AssemblyAIService::startCatchUp()
{
    if (m_pendingAudio.isEmpty())
        return;
    // The total is kept only for the completion line in catchUp.
    m_catchUpBytes = m_pendingAudio.bytes();
    // The first kCatchUpBurst (10 s) of audio goes at once, and the timer sends the rest.
    catchUp(qsizetype(kCatchUpBurst.count()) * PendingAudioBuffer::kBytesPerSecond);
    if (!m_pendingAudio.isEmpty())
        m_catchUpTimer.start();
}

// Sends at most `bytes` of the kept audio; once all of it has gone, new audio goes straight out.
void AssemblyAIService::catchUp(qsizetype bytes)
{
    // Nothing is taken while the client is not ready; the next tick or reconnect tries again.
    if (!m_streamingClient->isReadyForAudio())
        return;
    for (const AudioChunk &chunk : m_pendingAudio.takeFront(bytes))
        send(chunk);
    if (!m_pendingAudio.isEmpty())
        return;
    m_catchUpTimer.stop();
    Diagnostics::print(QStringLiteral("✅ AssemblyAI: Sent %1 of audio kept while reconnecting")
                           .arg(PendingAudioBuffer::durationText(m_catchUpBytes)));
    reportDroppedAudio();
    awaitKeptAudioTurns();
    noteKeptAudio();
    // This wakes stopStreaming's wait once the pending audio is empty.
    Q_EMIT keptAudioSent();
}

void AssemblyAIService::reportDroppedAudio()
{
    if (const qsizetype dropped = m_pendingAudio.takeDroppedBytes()) {
        Diagnostics::print(
            QStringLiteral("⚠️ AssemblyAI: Outage longer than the audio buffer, dropped the oldest %1 of audio")
                .arg(PendingAudioBuffer::durationText(dropped)));
        Q_EMIT audioDropped(dropped);
    }
}

void AssemblyAIService::spillOverflow(bool all)
{
    if (const qsizetype dropped = m_keep.spillOverflow(m_pendingAudio, all))
        Q_EMIT audioDropped(dropped);
}

void AssemblyAIService::keepUnrecognisedOnDisk()
{
    // Unconfirmed audio goes first and pending audio after it, in capture order.
    QList<AudioChunk> unrecognised = m_sentAudio.takeUnconfirmed();
    m_pendingAudio.addDroppedBytes(m_sentAudio.takeDroppedBytes());
    unrecognised.append(m_pendingAudio.takeAll());
    reportDroppedAudio();
    // Turns still awaited no longer matter once the audio is on disk.
    m_keptAudioTurns.forget();
    noteKeptAudio();
    if (const qsizetype dropped = m_keep.keepUnrecognised(unrecognised))
        Q_EMIT audioDropped(dropped);
}

void AssemblyAIService::noteKeptAudio()
{
    // Kept audio lasts while any is pending or its last turns are still awaited, and the signal
    // fires only on a change.
    const bool hasKeptAudio = !m_pendingAudio.isEmpty() || m_keptAudioTurns.isAwaited();
    if (hasKeptAudio == m_hasKeptAudio)
        return;
    m_hasKeptAudio = hasKeptAudio;
    Q_EMIT hasKeptAudioChanged(hasKeptAudio);
}

void AssemblyAIService::setWebRTCMicMode(bool enabled)
{
    // Setting the mode it already has is a no-op and prints nothing.
    if (m_streamingClient->preferWebRTCMicMode() == enabled)
        return;
    Diagnostics::print(QStringLiteral("🎙️ AssemblyAI: WebRTC mic mode ")
                       + (enabled ? QStringLiteral("enabled") : QStringLiteral("disabled"))
                       + QStringLiteral(", will reconnect..."));
    m_streamingClient->setPreferWebRTCMicMode(enabled);
}

void AssemblyAIService::didConnect(const QString &sessionId)
{
    Diagnostics::print(QStringLiteral("✅ AssemblyAIService: Connected with session ID: ") + sessionId);
}

void AssemblyAIService::handleTurn(const AssemblyAIStreamingMessage::Turn &turn)
{
    // Turns that still come after the unrecognised audio went to the keep carry what it holds.
    if (m_keep.holdsUnrecognised())
        return;
    const QDateTime now = m_clock->now();
    // Whose voice the turn's words were heard in; the source sent recently when the turn has no
    // word times or their audio is no longer kept. A finished turn said by both sides is split
    // where the speaker changes.
    const bool publish = turn.endOfTurn ? turn.isFormatted : !turn.transcript.isEmpty();
    QList<SpeakerPart> parts =
        publish && turn.endOfTurn ? TurnSpeakers::split(turn, m_sentAudio) : QList<SpeakerPart>();
    // A turn that cannot be split falls back to one part: the source logged for its word span if
    // there is one, else whoever the tracker heard recently.
    if (parts.size() <= 1) {
        const std::optional<AudioSource> heard = turn.wordsStartMs
            ? m_sentAudio.sourceOf(*turn.wordsStartMs, turn.wordsEndMs.value_or(*turn.wordsStartMs))
            : std::nullopt;
        parts = {SpeakerPart{heard ? AudioSourceTracker::label(*heard) : m_speakerTracker.speakerLabel(now),
                             turn.transcript, turn.wordsStartMs}};
    }
    QList<QDateTime> captured;
    for (const SpeakerPart &part : parts)
        captured.append(part.startMs ? m_sentAudio.captureTime(*part.startMs) : m_sentAudio.newestCaptureTime());
    if (turn.endOfTurn && turn.wordsEndMs) {
        // Confirmed audio is never resent after a loss, and a turn past the kept audio's end ends
        // that wait.
        m_sentAudio.confirmUpTo(*turn.wordsEndMs);
        if (m_keptAudioTurns.reachedBy(*turn.wordsEndMs))
            noteKeptAudio();
    }
    if (!publish)
        return;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        TranscriptSegment segment;
        segment.id = QUuid::createUuid();
        segment.speaker = parts.at(i).speaker;
        segment.text = parts.at(i).text;
        segment.isPartial = !turn.endOfTurn;
        segment.isFormatted = turn.isFormatted;
        // If no capture time is known, the time the turn arrived is used instead.
        segment.timestamp = captured.at(i).isValid() ? captured.at(i) : now;
        segment.turnOrder = turn.turnOrder.value_or(0);
        segment.confidence = turn.confidence;
        segment.endOfTurn = turn.endOfTurn;
        Q_EMIT transcriptSegmentPublished(segment);
    }
}

void AssemblyAIService::didDisconnect(int, const std::optional<QString> &reason)
{
    Diagnostics::print(QStringLiteral("🔌 AssemblyAIService: Disconnected - reason: ")
                       + reason.value_or(QStringLiteral("none")));
}

void AssemblyAIService::didEncounterError(const QString &description)
{
    Q_EMIT errorOccurred(description);
}

#include "moc_assembly_ai_service.cpp"
