#pragma once

#include "audio/audio_capture_coordinating.h"

#include <atomic>
#include <memory>

class AudioCaptureManager;

// Wraps one AudioCaptureManager: while started, up to the end of its stop, it passes every chunk on
// (an AudioChunk with its source and when its last sample was captured), and passes on the
// manager's mode change and errors.
class AudioCaptureCoordinator final : public AudioCaptureCoordinating
{
    Q_OBJECT

public:
    explicit AudioCaptureCoordinator(std::unique_ptr<AudioCaptureManager> captureManager, QObject *parent = nullptr);
    // A manager of the desktop's sound server and the system clock.
    explicit AudioCaptureCoordinator(QObject *parent = nullptr);
    ~AudioCaptureCoordinator() override;

    QCoro::Task<void> startCapture() override;
    QCoro::Task<void> stopCapture() override;

    AudioCaptureManager *captureManager() const { return m_captureManager.get(); }

private:
    std::atomic<bool> m_forwarding{false};
    std::unique_ptr<AudioCaptureManager> m_captureManager;
};
