/*
 * Drives a transcription session from this object's thread. startSession asks the network-thread
 * service to stream and waits for a connection or the time-out. It then tells the service to keep
 * the stream open and starts capture. stopSession stops capture before closing the stream. Chunks
 * skip this object and go queued straight to the service. The connection and capture flags feed
 * showActiveState, which shows connected only when both hold. An ended capture is retried by a
 * single restartCapture loop.
 */
#include "transcription/transcription_session_coordinator.h"

#include "core/diagnostics.h"
#include "audio/audio_capture_coordinating.h"
#include "core/tasks.h"
#include "platform/clock/signal_wait.h"
#include "platform/thread/run_task_on_thread.h"
#include "transcription/assembly_ai_streaming_error.h"

#include <QPointer>
#include <QSemaphore>
#include <QThread>

TranscriptionSessionCoordinator::TranscriptionSessionCoordinator(
    std::unique_ptr<AudioCaptureCoordinating> captureCoordinator, std::unique_ptr<AssemblyAIService> service,
    std::shared_ptr<Delay> delay, std::chrono::milliseconds connectTimeout, ReconnectBackoff::Schedule captureRestart,
    QObject *parent)
    : QObject(parent)
    , m_captureCoordinator(std::move(captureCoordinator))
    , m_service(std::move(service), QStringLiteral("transcription.network"))
    , m_delay(std::move(delay))
    , m_connectTimeout(connectTimeout)
    , m_captureRestart(captureRestart)
{
    AssemblyAIService *network = m_service.get();
    // From the capture's thread straight to the network thread, queued in capture order.
    connect(m_captureCoordinator.get(), &AudioCaptureCoordinating::audioChunkReady, network,
            &AssemblyAIService::handleAudioChunk, Qt::QueuedConnection);
    connect(m_captureCoordinator.get(), &AudioCaptureCoordinating::webRTCMicModeChanged, network,
            &AssemblyAIService::setWebRTCMicMode, Qt::QueuedConnection);
    connect(m_captureCoordinator.get(), &AudioCaptureCoordinating::errorOccurred, this,
            &TranscriptionSessionCoordinator::handleCaptureEnded);

    // Queued because the service lives on the network thread; these handlers run on this object's
    // thread.
    connect(network, &AssemblyAIService::isConnectedChanged, this,
            &TranscriptionSessionCoordinator::handleServiceConnected, Qt::QueuedConnection);
    connect(network, &AssemblyAIService::connectionEnded, this,
            &TranscriptionSessionCoordinator::handleServiceConnectionEnded, Qt::QueuedConnection);
    connect(network, &AssemblyAIService::transcriptSegmentPublished, this,
            &TranscriptionSessionCoordinator::handleSegment, Qt::QueuedConnection);
    // These two are forwarded signal to signal, unchanged.
    connect(network, &AssemblyAIService::hasKeptAudioChanged, this,
            &TranscriptionSessionCoordinator::hasKeptAudioChanged, Qt::QueuedConnection);
    connect(network, &AssemblyAIService::audioDropped, this, &TranscriptionSessionCoordinator::audioDropped,
            Qt::QueuedConnection);
}

// Members are destroyed in reverse order of declaration, so m_service goes before
// m_captureCoordinator; the capture's connections to the service are cut here first.
TranscriptionSessionCoordinator::~TranscriptionSessionCoordinator()
{
    m_captureCoordinator->disconnect(m_service.get());
}

QCoro::Task<void> TranscriptionSessionCoordinator::startSession()
{
    // A call while a start is pending or a session runs does nothing.
    if (m_isSessionActive || m_isStarting)
        co_return;
    m_isStarting = true;
    setConnectionState(TranscriptionConnectionState::connecting);
    AssemblyAIService *network = m_service.get();
    // Not awaited: the outcome comes back through isConnectedChanged or connectionEnded.
    QMetaObject::invokeMethod(network, [network] { network->startStreaming(); }, Qt::QueuedConnection);

    // The coordinator may be destroyed during any co_await; self then turns null, and each resume
    // checks it before touching members.
    QPointer<TranscriptionSessionCoordinator> self(this);
    bool began = m_isServiceConnected;
    if (!began) {
        // Ends when startAttemptEnded fires, on a connect or on connectionEnded during a start, or
        // after m_connectTimeout through m_delay.
        co_await waitForSignalOrDelay(this, &TranscriptionSessionCoordinator::startAttemptEnded, m_delay,
                                      m_connectTimeout);
        if (!self)
            co_return;
        // Read again, because the wait may have ended by failure or time-out without a connection.
        began = m_isServiceConnected;
    }
    if (!began) {
        // The attempt is abandoned: a connection arriving later is not left open. The meeting goes
        // on as in an outage.
        co_await closeStream(std::chrono::milliseconds(0));
        if (!self)
            co_return;
    }
    // From here on a stream that is down is reopened, and what is captured meanwhile is kept: also
    // the first chunks of a capture that starts while there is no stream yet.
    QMetaObject::invokeMethod(network, [network] { network->keepStreamOpen(); }, Qt::QueuedConnection);

    // The exception is held, not propagated, so that m_isStarting is cleared and the stream closed
    // before the caller sees it.
    std::exception_ptr captureFailure;
    try {
        co_await m_captureCoordinator->startCapture();
    } catch (...) {
        captureFailure = std::current_exception();
    }
    if (!self)
        co_return;
    // Cleared only now, so handleServiceConnected ignores disconnects for the whole start, capture
    // included.
    m_isStarting = false;
    if (captureFailure) {
        // A failed capture leaves no session: the state returns to disconnected and the stream
        // closes with no wait before the error is rethrown.
        setConnectionState(TranscriptionConnectionState::disconnected);
        co_await closeStream(std::chrono::milliseconds(0));
        std::rethrow_exception(captureFailure);
    }
    m_isSessionActive = true;
    m_isCapturing = true;
    // Reported only when neither the initial wait nor the capture start saw a connection.
    if (!began && !m_isServiceConnected) {
        Diagnostics::print(QStringLiteral("🔴 TranscriptionSessionCoordinator: No connection to the transcription "
                                          "service at the start: the audio is kept until it is back"));
        Q_EMIT errorOccurred(TranscriptionSessionCoordinatorError().description());
    }
    // The connection may have been lost, or come, while the capture started.
    showActiveState();
}

QCoro::Task<void> TranscriptionSessionCoordinator::stopSession(std::chrono::milliseconds keptAudioWait)
{
    // The flags drop before the first await, so a second stop, or a capture ending meanwhile,
    // finds no session.
    if (!m_isSessionActive)
        co_return;
    m_isSessionActive = false;
    m_isCapturing = false;
    QPointer<TranscriptionSessionCoordinator> self(this);
    // Capture stops first, then the stream closes with the kept-audio wait; the state turns
    // disconnected only after both.
    co_await m_captureCoordinator->stopCapture();
    if (!self)
        co_return;
    co_await closeStream(keptAudioWait);
    if (!self)
        co_return;
    setConnectionState(TranscriptionConnectionState::disconnected);
}

QCoro::Task<void> TranscriptionSessionCoordinator::closeStream(std::chrono::milliseconds keptAudioWait)
{
    AssemblyAIService *network = m_service.get();
    try {
        // Runs stopStreaming's task on the network thread and resumes here; its bool result is not
        // used.
        co_await runTaskOnThreadOf<bool>(network,
                                         [network, keptAudioWait] { return network->stopStreaming(keptAudioWait); });
    } catch (const AbandonedWork &) {
        // The chain is going away; its client closes the socket as it goes.
    }
}

void TranscriptionSessionCoordinator::shortenStop(std::chrono::milliseconds wait)
{
    AssemblyAIService *network = m_service.get();
    // Queued and not awaited: the bound takes effect when the network thread reaches it.
    QMetaObject::invokeMethod(
        network, [network, wait] { network->shortenStop(wait); }, Qt::QueuedConnection);
}

bool TranscriptionSessionCoordinator::keepOnDiskNow(bool unrecognisedToo, std::chrono::milliseconds bound)
{
    AssemblyAIService *network = m_service.get();
    // Already on the network thread: a queued call would only run after this function returned, so
    // waiting on it here would always time out.
    if (network->thread() == QThread::currentThread()) {
        network->keepOnDiskNow(unrecognisedToo);
        return true;
    }
    // The network thread may be busy or stuck: the wait for it is bounded, and what it still writes
    // afterwards reaches nothing of this call.
    auto done = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(
        network,
        [network, unrecognisedToo, done] {
            network->keepOnDiskNow(unrecognisedToo);
            done->release();
        },
        Qt::QueuedConnection);
    // With a 500 ms bound, this waits up to 500 ms and returns false if the release comes later.
    return done->tryAcquire(1, int(bound.count()));
}

void TranscriptionSessionCoordinator::handleServiceConnected(bool isConnected)
{
    // The previous value tells a restore or a loss apart from a repeated report of the same state.
    const bool wasConnected = m_isServiceConnected;
    m_isServiceConnected = isConnected;
    if (isConnected) {
        if (m_isSessionActive) {
            if (!wasConnected)
                Diagnostics::print(QStringLiteral("✅ TranscriptionSessionCoordinator: Connection to transcription service restored"));
            showActiveState();
        }
        // Both go out on every connect, session or not; startAttemptEnded wakes a pending
        // startSession.
        Q_EMIT serviceBecameReady();
        Q_EMIT startAttemptEnded();
        return;
    }
    // During a start, a disconnect is left to startSession, which reads m_isServiceConnected after
    // its wait.
    if (m_isStarting)
        return;
    if (m_isSessionActive) {
        // Reported only on a change from connected, so repeated disconnect reports raise no
        // repeated error.
        if (wasConnected) {
            Diagnostics::print(QStringLiteral("🔴 TranscriptionSessionCoordinator: Connection to transcription service lost"));
            Q_EMIT errorOccurred(QStringLiteral("The connection to the transcription service was lost."));
        }
        showActiveState();
        return;
    }
    // With no session and no start, a disconnect only updates the shown state.
    setConnectionState(TranscriptionConnectionState::disconnected);
}

void TranscriptionSessionCoordinator::handleServiceConnectionEnded()
{
    // A start waiting for its session learns at once that the attempt failed.
    if (m_isStarting && !m_isServiceConnected)
        Q_EMIT startAttemptEnded();
}

void TranscriptionSessionCoordinator::handleCaptureEnded(const AudioCaptureError &error)
{
    // The error is reported even outside a session; only an active session marks capture as down
    // and gets a restart.
    Q_EMIT errorOccurred(error.description());
    if (!m_isSessionActive)
        return;
    m_isCapturing = false;
    showActiveState();
    // At most one restart loop runs at a time; an end reported while it runs starts no second one.
    if (!m_isRestartingCapture)
        Tasks::launch(QStringLiteral("Capture restart"), restartCapture());
}

QCoro::Task<void> TranscriptionSessionCoordinator::restartCapture()
{
    m_isRestartingCapture = true;
    QPointer<TranscriptionSessionCoordinator> self(this);
    // A fresh back-off for each loop, so its waits start again from the first of m_captureRestart.
    ReconnectBackoff backoff(m_captureRestart);
    while (true) {
        const std::chrono::milliseconds wait = backoff.next();
        Diagnostics::print(QStringLiteral("🔄 Audio capture: starting again in %1 s...").arg(double(wait.count()) / 1000.0));
        co_await m_delay->wait(wait);
        if (!self)
            co_return;
        // Checked after every wait: a session stopped meanwhile ends the loop without another
        // attempt.
        if (!m_isSessionActive)
            break;
        try {
            co_await m_captureCoordinator->startCapture();
        } catch (const Error &error) {
            if (!self)
                co_return;
            Diagnostics::print(QStringLiteral("🔴 Audio capture: could not start again: ") + error.description());
            continue;
        }
        if (!self)
            co_return;
        if (!m_isSessionActive) {
            // The session stopped while the capture started: it does not go on recording.
            co_await m_captureCoordinator->stopCapture();
            if (!self)
                co_return;
            break;
        }
        m_isCapturing = true;
        Diagnostics::print(QStringLiteral("✅ Audio capture: recording again"));
        showActiveState();
        break;
    }
    // Skipped when self has gone null, since the flag went with the object.
    m_isRestartingCapture = false;
}

void TranscriptionSessionCoordinator::handleSegment(const TranscriptSegment &segment)
{
    // A partial replaces the current segment whole; texts are not merged.
    if (segment.isPartial) {
        m_currentSegment = segment;
        Q_EMIT currentSegmentChanged(m_currentSegment);
        return;
    }
    // A final clears the current segment first, so the partial disappears even when nothing is
    // published.
    m_currentSegment.reset();
    Q_EMIT currentSegmentChanged(m_currentSegment);
    // A turn that ended without words ends the segment being spoken and adds nothing.
    if (!segment.text.trimmed().isEmpty())
        Q_EMIT finalSegmentPublished(segment);
}

void TranscriptionSessionCoordinator::showActiveState()
{
    // Connected needs a live stream and a recording capture; for example, a stream back while
    // capture restarts still shows disconnected.
    setConnectionState(m_isServiceConnected && m_isCapturing ? TranscriptionConnectionState::connected
                                                             : TranscriptionConnectionState::disconnected);
}

void TranscriptionSessionCoordinator::setConnectionState(TranscriptionConnectionState state)
{
    // Emits only on change, so showActiveState can be called after every event without repeated
    // signals.
    if (m_connectionState == state)
        return;
    m_connectionState = state;
    Q_EMIT connectionStateChanged(state);
}

#include "moc_transcription_session_coordinator.cpp"
