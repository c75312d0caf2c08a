#include "transcription/transcription_session_coordinator.h"

#include "app/diagnostics.h"
#include "audio/audio_capture_coordinating.h"
#include "platform/clock/signal_wait.h"
#include "platform/thread/run_task_on_thread.h"
#include "transcription/assembly_ai_streaming_error.h"

#include <QPointer>

namespace {

// True once the service's conversation has ended and its socket is closed.
QCoro::Task<bool> stopStreamingOf(AssemblyAIService *service)
{
    co_await service->stopStreaming();
    co_return true;
}

} // namespace

TranscriptionSessionCoordinator::TranscriptionSessionCoordinator(
    std::unique_ptr<AudioCaptureCoordinating> captureCoordinator, std::unique_ptr<AssemblyAIService> service,
    std::shared_ptr<Delay> delay, std::chrono::milliseconds connectTimeout, QObject *parent)
    : QObject(parent)
    , m_captureCoordinator(std::move(captureCoordinator))
    , m_service(std::move(service), QStringLiteral("transcription.network"))
    , m_delay(std::move(delay))
    , m_connectTimeout(connectTimeout)
{
    AssemblyAIService *network = m_service.get();
    // From the capture's thread straight to the network thread, queued in capture order.
    connect(m_captureCoordinator.get(), &AudioCaptureCoordinating::audioChunkReady, network,
            &AssemblyAIService::handleAudioChunk, Qt::QueuedConnection);
    connect(m_captureCoordinator.get(), &AudioCaptureCoordinating::webRTCMicModeChanged, network,
            &AssemblyAIService::setWebRTCMicMode, Qt::QueuedConnection);
    connect(m_captureCoordinator.get(), &AudioCaptureCoordinating::errorOccurred, this,
            [this](const AudioCaptureError &error) { Q_EMIT errorOccurred(error.description()); });

    connect(network, &AssemblyAIService::isConnectedChanged, this,
            &TranscriptionSessionCoordinator::handleServiceConnected, Qt::QueuedConnection);
    connect(network, &AssemblyAIService::transcriptSegmentPublished, this,
            &TranscriptionSessionCoordinator::handleSegment, Qt::QueuedConnection);
}

TranscriptionSessionCoordinator::~TranscriptionSessionCoordinator()
{
    m_captureCoordinator->disconnect(m_service.get());
}

QCoro::Task<void> TranscriptionSessionCoordinator::startSession()
{
    if (m_isSessionActive || m_isStarting)
        co_return;
    m_isStarting = true;
    setConnectionState(TranscriptionConnectionState::connecting);
    AssemblyAIService *network = m_service.get();
    QMetaObject::invokeMethod(network, [network] { network->startStreaming(); }, Qt::QueuedConnection);

    QPointer<TranscriptionSessionCoordinator> self(this);
    bool began = m_isServiceConnected;
    if (!began) {
        began = co_await waitForSignalOrDelay(this, &TranscriptionSessionCoordinator::serviceBecameReady, m_delay,
                                              m_connectTimeout);
        if (!self)
            co_return;
    }
    if (!began) {
        m_isStarting = false;
        setConnectionState(TranscriptionConnectionState::disconnected);
        // The attempt is abandoned: a connection arriving later is not left open.
        co_await closeStream();
        throw TranscriptionSessionCoordinatorError();
    }

    std::exception_ptr captureFailure;
    try {
        co_await m_captureCoordinator->startCapture();
    } catch (...) {
        captureFailure = std::current_exception();
    }
    if (!self)
        co_return;
    m_isStarting = false;
    if (captureFailure) {
        setConnectionState(TranscriptionConnectionState::disconnected);
        co_await closeStream();
        std::rethrow_exception(captureFailure);
    }
    m_isSessionActive = true;
    // The connection may have been lost while the capture started.
    setConnectionState(m_isServiceConnected ? TranscriptionConnectionState::connected
                                            : TranscriptionConnectionState::disconnected);
}

QCoro::Task<void> TranscriptionSessionCoordinator::stopSession()
{
    if (!m_isSessionActive)
        co_return;
    m_isSessionActive = false;
    QPointer<TranscriptionSessionCoordinator> self(this);
    co_await m_captureCoordinator->stopCapture();
    if (!self)
        co_return;
    co_await closeStream();
    if (!self)
        co_return;
    setConnectionState(TranscriptionConnectionState::disconnected);
}

QCoro::Task<void> TranscriptionSessionCoordinator::closeStream()
{
    AssemblyAIService *network = m_service.get();
    try {
        co_await runTaskOnThreadOf<bool>(network, [network] { return stopStreamingOf(network); });
    } catch (const AbandonedWork &) {
        // The chain is going away; its client closes the socket as it goes.
    }
}

void TranscriptionSessionCoordinator::handleServiceConnected(bool isConnected)
{
    m_isServiceConnected = isConnected;
    if (isConnected) {
        if (m_isSessionActive)
            setConnectionState(TranscriptionConnectionState::connected);
        Q_EMIT serviceBecameReady();
        return;
    }
    if (m_isStarting)
        return;
    if (m_isSessionActive && m_connectionState == TranscriptionConnectionState::connected) {
        Diagnostics::print(QStringLiteral("🔴 TranscriptionSessionCoordinator: Connection to transcription service lost"));
        setConnectionState(TranscriptionConnectionState::disconnected);
        Q_EMIT errorOccurred(QStringLiteral("The connection to the transcription service was lost."));
        return;
    }
    setConnectionState(TranscriptionConnectionState::disconnected);
}

void TranscriptionSessionCoordinator::handleSegment(const TranscriptSegment &segment)
{
    if (segment.isPartial) {
        m_currentSegment = segment;
        Q_EMIT currentSegmentChanged(m_currentSegment);
        return;
    }
    m_currentSegment.reset();
    Q_EMIT currentSegmentChanged(m_currentSegment);
    Q_EMIT finalSegmentPublished(segment);
}

void TranscriptionSessionCoordinator::setConnectionState(TranscriptionConnectionState state)
{
    if (m_connectionState == state)
        return;
    m_connectionState = state;
    Q_EMIT connectionStateChanged(state);
}
