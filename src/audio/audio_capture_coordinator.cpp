#include "audio/audio_capture_coordinator.h"

#include "audio/audio_capture_manager.h"

#include <QPointer>

AudioCaptureCoordinator::AudioCaptureCoordinator(std::unique_ptr<AudioCaptureManager> captureManager, QObject *parent)
    : AudioCaptureCoordinating(parent)
    , m_captureManager(std::move(captureManager))
{
    qRegisterMetaType<AudioChunk>();
    qRegisterMetaType<AudioCaptureError>();
    // Runs on the processing thread: the chunk is made and passed on there, in order.
    connect(
        m_captureManager.get(), &AudioCaptureManager::audioDataReady, this,
        [this](const AudioChunk &chunk) {
            if (m_forwarding.load())
                Q_EMIT audioChunkReady(chunk);
        },
        Qt::DirectConnection);
    connect(m_captureManager.get(), &AudioCaptureManager::webRTCMicModeChanged, this, [this](bool on) {
        if (m_forwarding.load())
            Q_EMIT webRTCMicModeChanged(on);
    });
    connect(m_captureManager.get(), &AudioCaptureManager::errorOccurred, this, [this](const AudioCaptureError &error) {
        if (m_forwarding.load())
            Q_EMIT errorOccurred(error);
    });
}

AudioCaptureCoordinator::AudioCaptureCoordinator(QObject *parent)
    : AudioCaptureCoordinator(std::make_unique<AudioCaptureManager>(), parent)
{
}

AudioCaptureCoordinator::~AudioCaptureCoordinator()
{
    m_forwarding = false;
    // Ends the processing thread before anything it could call is gone.
    m_captureManager.reset();
}

QCoro::Task<void> AudioCaptureCoordinator::startCapture()
{
    m_forwarding = true;
    co_await m_captureManager->startCapture();
}

QCoro::Task<void> AudioCaptureCoordinator::stopCapture()
{
    // What was captured up to the stop is still passed on: the last words before an end count.
    QPointer<AudioCaptureCoordinator> self(this);
    co_await m_captureManager->stopCapture();
    if (self)
        m_forwarding = false;
}

#include "moc_audio_capture_coordinator.cpp"
