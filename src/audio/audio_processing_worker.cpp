/*
 * Runs the capture processor on its processing thread behind a precise single-shot timer, whose
 * timeout drives each processing tick. Incoming blocks are filtered by capture generation, so
 * blocks still queued from an earlier capture are dropped once begin has set a new one.
 */
#include "audio/audio_processing_worker.h"

QtProcessingTimer::QtProcessingTimer(QObject *parent)
    : m_timer(new QTimer(parent))
{
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
}

void QtProcessingTimer::arm(std::chrono::milliseconds delay)
{
    m_timer->start(delay);
}

AudioProcessingWorker::AudioProcessingWorker(const Clock &clock, ResamplerFactory resamplers)
    : m_timer(this)
    , m_processor(clock, m_timer, std::move(resamplers))
{
    connect(m_timer.timer(), &QTimer::timeout, this, [this] { m_processor.processCaptureTick(); });
}

void AudioProcessingWorker::begin(int generation)
{
    m_generation = generation;
    m_processor.reset();
}

void AudioProcessingWorker::handleBlock(int generation, const AudioBlock &block)
{
    if (generation == m_generation)
        m_processor.handleSampleBuffer(block);
}

void AudioProcessingWorker::post(int generation, AudioBlock block)
{
    // Queued, so handleBlock runs on the worker's own thread whichever thread posts.
    QMetaObject::invokeMethod(
        this, [this, generation, block = std::move(block)] { handleBlock(generation, block); }, Qt::QueuedConnection);
}
