#pragma once

#include "audio/audio_capture_processor.h"

#include <QObject>
#include <QTimer>

#include <atomic>

// The processing timer as a precise single-shot QTimer on the processing thread.
class QtProcessingTimer final : public ProcessingTimer
{
public:
    explicit QtProcessingTimer(QObject *parent);
    void arm(std::chrono::milliseconds delay) override;
    void cancel() override { m_timer->stop(); }
    bool isPending() const override { return m_timer->isActive(); }
    QTimer *timer() const { return m_timer; }

private:
    QTimer *m_timer;
};

// Lives on the "audio.processing" thread and owns what runs there: the processor and its timer.
// Blocks of any capture but the current one are ignored.
class AudioProcessingWorker final : public QObject
{
    Q_OBJECT

public:
    AudioProcessingWorker(const Clock &clock, ResamplerFactory resamplers);

    AudioCaptureProcessor &processor() { return m_processor; }

    // On the processing thread: forget everything and accept the blocks of `generation` only.
    void begin(int generation);
    // On the processing thread: the capture stops, what it still holds goes out.
    void flush() { m_processor.flush(); }
    void handleBlock(int generation, const AudioBlock &block);

    // Callable from any thread: posts the block to the processing thread.
    void post(int generation, AudioBlock block);

private:
    QtProcessingTimer m_timer;
    AudioCaptureProcessor m_processor;
    int m_generation = -1;
};
