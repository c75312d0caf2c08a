// Latency of the capture on the real sound server: from a block's arrival in this process to the
// emission of the chunk that holds its last sample, p50/p95/p99, while a 440 Hz tone plays into
// the default sink; and the CPU time of this process and of the sound server. Twice: with the
// devices' own formats converted here (what the app does), and with the server asked for 16 kHz
// mono. Needs a sound server: bench.sh runs it inside the test services, which start one.
#include "audio/audio_capture_manager.h"
#include "bench_report.h"
#include "audio/soxr_resampler.h"
#include "platform/audio/pulse_audio_capture_backend.h"
#include "platform/clock/clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <unistd.h>

namespace {

using SteadyTime = std::chrono::steady_clock::time_point;

// One entry per system-audio block, used to find the emitted chunk that holds the block's last
// sample.
struct BlockRecord
{
    SteadyTime arrival;
    double end; // the block's last sample, in 16 kHz samples since the stream began
};

// The real backend, noting when each system-audio block arrives.
class RecordingBackend final : public AudioCaptureBackend
{
public:
    // m_delivered replaces the request's deliveredFormat in start(), so nullopt clears whatever
    // format the manager asked for.
    explicit RecordingBackend(std::optional<AudioBlockFormat> delivered)
        : m_delivered(delivered)
    {
    }

    AudioServerSnapshot queryServer() override { return m_backend.queryServer(); }
    void start(const AudioCaptureRequest &request, BlockHandler onBlock, EndHandler onEnd) override
    {
        AudioCaptureRequest changed = request;
        changed.deliveredFormat = m_delivered;
        m_backend.start(
            changed,
            [this, onBlock = std::move(onBlock)](AudioBlock block) {
                // blocks() and microphoneSamples() read these fields from the measuring code, so
                // every access takes m_mutex.
                std::lock_guard lock(m_mutex);
                // Converts the block's frames to 16 kHz sample units. For example, 882 frames at
                // 44.1 kHz count as 320 samples.
                const double samples = double(block.frameCount()) * 16'000.0 / block.format.sampleRate;
                if (block.stream == AudioStreamKind::systemAudio) {
                    m_position += samples;
                    // The running total after this block is the position of its last sample.
                    m_blocks.push_back({block.arrival, m_position});
                } else {
                    m_microphoneSamples += samples;
                }
                onBlock(std::move(block));
            },
            std::move(onEnd));
    }
    void stop() override { m_backend.stop(); }

    double microphoneSamples()
    {
        std::lock_guard lock(m_mutex);
        return m_microphoneSamples;
    }
    std::vector<BlockRecord> blocks()
    {
        std::lock_guard lock(m_mutex);
        return m_blocks;
    }

private:
    PulseAudioCaptureBackend m_backend;
    std::optional<AudioBlockFormat> m_delivered;
    std::mutex m_mutex;
    double m_position = 0.0;
    double m_microphoneSamples = 0.0;
    std::vector<BlockRecord> m_blocks;
};

// CPU time of every thread of this process, user and system together.
double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// CPU seconds a process has used, from /proc; negative when unknown.
double cpuSecondsOf(const QByteArray &pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
    if (pid.isEmpty() || !stat.open(QIODevice::ReadOnly))
        return -1.0;
    const QByteArray text = stat.readAll();
    // The command name ends at the last ')' and may contain spaces, so splitting starts two
    // characters past it. Field 0 is then the state, which puts utime and stime at 11 and 12, both
    // in clock ticks.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1.0;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// Reads the sound server's PID from its runtime directory. A missing file gives an empty PID,
// which cpuSecondsOf turns into -1.
QByteArray soundServerPid()
{
    QFile file(qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/pulse/pid"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

// Truncating rank. With 100 values and p = 0.95, the index is size_t(94.05) = 94. An empty list
// gives 0.
double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[size_t(p * double(values.size() - 1))];
}

// Starts capture while the tone plays, lets it run for `seconds` while timing CPU, stops it, then
// matches each system-audio block to the chunk that carries its last sample. Returns false if
// capture fails or no audio arrived.
bool measure(const char *name, std::optional<AudioBlockFormat> delivered, const QString &tone, int seconds)
{
    auto backend = std::make_shared<RecordingBackend>(delivered);
    AudioCaptureManager manager(backend, std::make_shared<SystemClock>(), SoxrResampler::factory());
    std::mutex mutex;
    std::vector<SteadyTime> emissions;
    // A direct connection stamps the time in the emitting thread at the moment of emission,
    // without waiting for the event loop. That is also why `emissions` needs its own mutex.
    QObject::connect(
        &manager, &AudioCaptureManager::audioDataReady, &manager,
        [&](const AudioChunk &) {
            std::lock_guard lock(mutex);
            emissions.push_back(std::chrono::steady_clock::now());
        },
        Qt::DirectConnection);

    QProcess player;
    player.start(QStringLiteral("paplay"), {tone});
    player.waitForStarted();
    QEventLoop loop;
    bool started = false;
    // Both the success and the error path quit the loop, so loop.exec() returns either way. The
    // task is kept in `starting` until then.
    auto run = [&]() -> QCoro::Task<void> {
        try {
            co_await manager.startCapture();
            started = true;
        } catch (const AudioCaptureError &error) {
            std::fprintf(stderr, "%s: the capture did not start: %s\n", name, qPrintable(error.description()));
        }
        loop.quit();
    };
    QCoro::Task<void> starting = run();
    loop.exec();
    if (!started)
        return false;
    // The CPU baselines are taken after capture has started, so startup cost is left out of the
    // per-second figures.
    const QByteArray serverPid = soundServerPid();
    const double serverCpu = cpuSecondsOf(serverPid);
    const double ownCpu = processCpuSeconds();
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double ownUsed = processCpuSeconds() - ownCpu;
    // An unknown server baseline stays -1, and the server row is then skipped.
    const double serverUsed = serverCpu >= 0.0 ? cpuSecondsOf(serverPid) - serverCpu : -1.0;
    auto stopping = [&]() -> QCoro::Task<void> {
        co_await manager.stopCapture();
        loop.quit();
    };
    QCoro::Task<void> stopped = stopping();
    loop.exec();
    player.kill();
    player.waitForFinished();

    const std::vector<BlockRecord> blocks = backend->blocks();
    std::vector<double> latencies;
    if (blocks.empty() || emissions.empty()) {
        std::fprintf(stderr, "%s: no audio arrived\n", name);
        return false;
    }
    // Blocks in the first second after the first arrival are left out as settling time.
    const SteadyTime settled = blocks.front().arrival + std::chrono::seconds(1);
    for (const BlockRecord &block : blocks) {
        // Takes each chunk as 800 samples, as the output count below does. A block ending at
        // sample 1600 maps to ceil(2) - 1 = 1, the second chunk; one ending at 1601 maps to chunk
        // 2. Blocks whose chunk was never emitted are skipped.
        const size_t chunk = size_t(std::max(0.0, std::ceil(block.end / 800.0) - 1.0));
        if (block.arrival < settled || chunk >= emissions.size())
            continue;
        latencies.push_back(std::chrono::duration<double, std::milli>(emissions[chunk] - block.arrival).count());
    }
    std::fprintf(stderr, "%s (%zu blocks, %zu chunks in %d s): 16 kHz samples in: system audio %.0f, microphone %.0f; out: %zu\n",
                 name, blocks.size(), emissions.size(), seconds, blocks.back().end, backend->microphoneSamples(),
                 emissions.size() * 800);
    const QString what = QStringLiteral("Audio capture, %1: ").arg(QLatin1String(name));
    for (const double share : {0.50, 0.95, 0.99}) {
        BenchReport::row(what + QStringLiteral("latency block to chunk p%1").arg(int(share * 100)),
                         percentile(latencies, share), QStringLiteral("ms"));
    }
    // Scaled to one second of audio. For example, 0.05 CPU seconds over 10 s becomes 5 ms per
    // audio-s.
    BenchReport::row(what + QStringLiteral("CPU of this process"), ownUsed * 1000.0 / seconds,
                     QStringLiteral("ms per audio-s"), 3);
    if (serverUsed >= 0.0) {
        BenchReport::row(what + QStringLiteral("CPU of the sound server"), serverUsed * 1000.0 / seconds,
                         QStringLiteral("ms per audio-s"), 3);
    }
    return true;
}

} // namespace

// Makes a 44.1 kHz stereo 440 Hz tone with sox, 5 s longer than the measured window so it is still
// playing through startup. Measures both format variants and fails if either one fails.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    constexpr int kSeconds = 10;
    QTemporaryDir dir;
    const QString tone = dir.filePath(QStringLiteral("tone.wav"));
    QProcess sox;
    sox.start(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                                      QStringLiteral("-c"), QStringLiteral("2"), tone, QStringLiteral("synth"),
                                      QString::number(kSeconds + 5), QStringLiteral("sine"), QStringLiteral("440"),
                                      QStringLiteral("vol"), QStringLiteral("0.5")});
    if (!sox.waitForFinished() || sox.exitCode() != 0) {
        std::fprintf(stderr, "sox could not make the tone\n");
        return 1;
    }
    // Both measurements run even if the first fails, because each result is computed before they
    // are combined.
    const bool native = measure("devices' formats, converted here (libsoxr)", std::nullopt, tone, kSeconds);
    const bool server = measure("server asked for 16 kHz mono 16-bit",
                                AudioBlockFormat{16'000, 1, AudioSampleType::int16, true}, tone, kSeconds);
    return native && server ? 0 : 1;
}
