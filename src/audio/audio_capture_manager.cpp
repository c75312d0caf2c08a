/*
 * Drives a capture backend and an AudioProcessingWorker that lives on its own "audio.processing"
 * thread. Start and stop run their backend calls on that thread through runOnThreadOf. A
 * generation counter, raised on each start, stop and stream end, tags the worker's begin and each
 * posted block, and stream-end reports from an older generation are ignored. m_isStarting and
 * m_isCapturing make a second start, or a stop while idle, return at once. Stream ends are posted
 * back to the manager's thread, where handleStreamEnd stops the backend and emits errorOccurred.
 */
#include "audio/audio_capture_manager.h"

#include "core/diagnostics.h"
#include "audio/audio_processing_worker.h"
#include "audio/soxr_resampler.h"
#include "platform/audio/audio_capture_backend.h"
#include "platform/audio/pulse_audio_capture_backend.h"
#include "platform/clock/clock.h"
#include "platform/thread/run_on_thread.h"

#include <QPointer>

AudioCaptureManager::AudioCaptureManager(QObject *parent)
    : AudioCaptureManager(std::make_shared<PulseAudioCaptureBackend>(), std::make_shared<SystemClock>(),
                          SoxrResampler::factory(), parent)
{
}

AudioCaptureManager::AudioCaptureManager(std::shared_ptr<AudioCaptureBackend> backend,
                                         std::shared_ptr<const Clock> clock, ResamplerFactory resamplers,
                                         QObject *parent)
    : QObject(parent)
    , m_backend(std::move(backend))
    , m_clock(std::move(clock))
    , m_worker(std::make_unique<AudioProcessingWorker>(*m_clock, std::move(resamplers)))
{
    qRegisterMetaType<AudioSource>();
    // The chunk signal is emitted directly from the worker's thread, not queued.
    m_worker->processor().setChunkHandler([this](const AudioChunk &chunk) { Q_EMIT audioDataReady(chunk); });
    // The mode change is queued to the manager's thread. This handler only ever reports true.
    m_worker->processor().setWebRTCMicModeHandler([this] {
        QMetaObject::invokeMethod(this, [this] { Q_EMIT webRTCMicModeChanged(true); }, Qt::QueuedConnection);
    });
    m_thread.setObjectName(QStringLiteral("audio.processing"));
    // The worker is moved before the thread starts, so its queued calls run there from the first
    // one.
    m_worker->moveToThread(&m_thread);
    m_thread.start(QThread::HighPriority);
}

AudioCaptureManager::~AudioCaptureManager()
{
    // Stops the processing (and its timer) on its own thread before that thread ends.
    AudioProcessingWorker *worker = m_worker.get();
    // A blocking queued call waits until the worker has run on its own thread. It must not be made
    // from that thread.
    QMetaObject::invokeMethod(worker, [worker] { worker->begin(-1); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    // The processing thread has ended, so no backend call is under way.
    try {
        m_backend->stop();
    } catch (const AudioCaptureError &error) {
        Diagnostics::print(QStringLiteral("🔴 stopCapture error: ") + error.description());
    }
}

QCoro::Task<void> AudioCaptureManager::startCapture()
{
    // A start while starting or capturing returns without error and without a new generation.
    if (m_isCapturing || m_isStarting)
        co_return;
    m_isStarting = true;
    QPointer<AudioCaptureManager> guard(this);
    // For example, a start takes generation 4. If its stream ends before the start returns,
    // handleStreamEnd raises the counter to 5, so the start finishes with m_isCapturing false.
    const int generation = ++m_generation;
    auto backend = m_backend;
    AudioProcessingWorker *worker = m_worker.get();
    // Named, not a temporary of the co_await expression: g++ 12 destroys such temporaries twice.
    std::function<void()> start = [this, backend, worker, generation] {
        worker->begin(generation);
        AudioCaptureRequest request;
        // When no device is selected, the request keeps its default microphone.
        if (const std::optional<AudioInputDevice> microphone = selectMicrophoneDevice(backend->queryServer()))
            request.microphoneName = microphone->name;
        backend->start(
            request, [worker, generation](AudioBlock block) { worker->post(generation, std::move(block)); },
            // Posted to the manager's thread; the destructor stops the backend before the
            // manager is gone, and a posted call dies with the manager.
            [this, generation](AudioStreamKind stream, QString reason) {
                QMetaObject::invokeMethod(
                    this, [this, generation, stream, reason] { handleStreamEnd(generation, stream, reason); },
                    Qt::QueuedConnection);
            });
    };
    // A backend AudioCaptureError thrown in start reaches this catch. m_isStarting is cleared, if
    // the manager still exists, and the error is rethrown to the caller.
    try {
        co_await runOnThreadOf(worker, std::move(start));
    } catch (const AudioCaptureError &error) {
        if (guard) {
            m_isStarting = false;
            Diagnostics::print(QStringLiteral("🔴 startCapture error: ") + error.description());
        }
        throw;
    }
    // The manager may have been destroyed while the start was awaited, so no member is touched
    // then.
    if (!guard)
        co_return;
    m_isStarting = false;
    m_isCapturing = generation == m_generation;
}

QCoro::Task<void> AudioCaptureManager::stopCapture()
{
    // Returns at once while a start is still under way, since m_isCapturing is only set when the
    // start returns.
    if (!m_isCapturing)
        co_return;
    QPointer<AudioCaptureManager> guard(this);
    // Raising the generation makes any stream-end report from the stopped capture stale.
    const int generation = ++m_generation;
    auto backend = m_backend;
    AudioProcessingWorker *worker = m_worker.get();
    // The blocks delivered before the stop are ahead of it on the processing thread: once the
    // server sends no more, what they left is sent too, then the next capture starts afresh.
    std::function<void()> stop = [backend, worker, generation] {
        backend->stop();
        // Order matters: the backend stops first, so no new block arrives. Then the flush sends
        // what earlier blocks left, and begin resets the worker for the next capture.
        worker->flush();
        worker->begin(generation);
    };
    try {
        co_await runOnThreadOf(worker, std::move(stop));
    } catch (const AudioCaptureError &error) {
        if (guard)
            Diagnostics::print(QStringLiteral("🔴 stopCapture error: ") + error.description());
        co_return;
    }
    if (guard)
        m_isCapturing = false;
}

void AudioCaptureManager::handleStreamEnd(int generation, AudioStreamKind stream, const QString &reason)
{
    // A start still waiting for its result sees the new generation and stays idle.
    if (generation != m_generation)
        return;
    const AudioCaptureError error(QStringLiteral("The sound server ended the %1 stream: %2")
                                      .arg(stream == AudioStreamKind::microphone ? QStringLiteral("microphone")
                                                                                 : QStringLiteral("system audio"),
                                           reason));
    Diagnostics::print(QStringLiteral("🔴 Audio capture stopped: ") + error.description());
    // Marks the capture idle and raises the generation. If the microphone stream and the
    // system-audio stream both end, the second report carries the old generation and returns
    // early.
    m_isCapturing = false;
    const int next = ++m_generation;
    auto backend = m_backend;
    AudioProcessingWorker *worker = m_worker.get();
    // Queued to the worker's thread: the worker begins the new generation there before the backend
    // stops the remaining stream.
    QMetaObject::invokeMethod(
        worker,
        [backend, worker, next] {
            worker->begin(next);
            try {
                backend->stop();
            } catch (const AudioCaptureError &) {
                // The stream is gone already; what the server says about the other one changes nothing.
            }
        },
        Qt::QueuedConnection);
    // Emitted on the manager's thread, after the stop has been queued.
    Q_EMIT errorOccurred(error);
}

std::optional<AudioInputDevice> AudioCaptureManager::selectMicrophoneDevice(const AudioServerSnapshot &server)
{
    // Devices are scanned in server order against each word in the lowercased description. The
    // first device matching any word wins, so "USB Headset" is chosen in the first group.
    const auto firstMatching = [&server](std::initializer_list<const char *> words) -> std::optional<AudioInputDevice> {
        for (const AudioInputDevice &device : server.inputDevices) {
            const QString name = device.description.toLower();
            for (const char *word : words) {
                if (name.contains(QLatin1String(word)))
                    return device;
            }
        }
        return std::nullopt;
    };
    // Priority: personal audio first, then attached microphones, then the server's default, then
    // the first input.
    if (auto personal = firstMatching({"airpods", "headphone", "headset", "earbud", "bluetooth"}))
        return personal;
    if (auto attached = firstMatching({"usb", "external", "microphone"}))
        return attached;
    if (!server.defaultInputName.isEmpty()) {
        for (const AudioInputDevice &device : server.inputDevices) {
            if (device.name == server.defaultInputName)
                return device;
        }
        // A default name absent from the device list is still returned, with an empty description.
        return AudioInputDevice{server.defaultInputName, QString()};
    }
    if (!server.inputDevices.isEmpty())
        return server.inputDevices.first();
    return std::nullopt;
}

#include "moc_audio_capture_manager.cpp"
