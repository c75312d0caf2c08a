// The audio path from captured blocks to chunks, measured without a sound server:
//   1. CPU time per second of audio (44.1 kHz stereo float system audio + 48 kHz mono float
//      microphone, 20 ms blocks as the sound server delivers them), with libsoxr (what the app
//      uses), libspeexdsp, and blocks the server has already converted to 16 kHz mono;
//   2. instructions per second of audio through callgrind (repeatable), when valgrind is here;
//   3. samples emitted per second of (simulated) time when the two sources deliver blocks of
//      different sizes, with jitter and an offset between them.
#include "audio/audio_capture_processor.h"
#include "audio/soxr_resampler.h"
#include "support/fake_audio_capture_backend.h"
#include "bench_report.h"
#include "platform/clock/clock.h"
#include "support/fake_clock.h"
#include "speex_resampler.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <valgrind/callgrind.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>

namespace {

class BenchTimer final : public ProcessingTimer
{
public:
    void arm(std::chrono::milliseconds delay) override
    {
        pending = true;
        // The deadline is relative to the simulated `now`. For example, a 20 ms delay armed at now
        // = 1.5 gives a deadline of 1.52.
        deadline = now + double(delay.count()) / 1000.0;
    }
    void cancel() override { pending = false; }
    bool isPending() const override { return pending; }

    bool pending = false;
    double now = 0.0;
    double deadline = 0.0;
};

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Two lists of equal length; the blocks at the same index cover the same 20 ms.
struct Input
{
    std::vector<AudioBlock> system;
    std::vector<AudioBlock> microphone;
};

// `seconds` of 20 ms blocks: a tone on the system audio, a quieter tone on the microphone.
Input makeInput(int seconds, bool serverConverted)
{
    const AudioBlockFormat system = serverConverted ? AudioBlockFormat{16'000, 1, AudioSampleType::int16, true}
                                                    : AudioBlockFormat{44'100, 2, AudioSampleType::float32, true};
    const AudioBlockFormat microphone = serverConverted ? AudioBlockFormat{16'000, 1, AudioSampleType::int16, true}
                                                        : AudioBlockFormat{48'000, 1, AudioSampleType::float32, true};
    Input input;
    // 50 blocks per second, so 20 ms each: 882 frames at 44.1 kHz and 960 at 48 kHz. The last tone
    // argument is the block's starting frame, so the tone's phase carries on from block to block.
    for (int block = 0; block < seconds * 50; ++block) {
        const qsizetype systemFrames = system.sampleRate / 50;
        const qsizetype microphoneFrames = microphone.sampleRate / 50;
        input.system.push_back(FakeAudioCaptureBackend::tone(AudioStreamKind::systemAudio, system, 440.0, 0.4,
                                                             systemFrames, block * systemFrames));
        input.microphone.push_back(FakeAudioCaptureBackend::tone(AudioStreamKind::microphone, microphone, 230.0,
                                                                 0.2, microphoneFrames, block * microphoneFrames));
    }
    return input;
}

// Feeds the blocks alternately, as two sources delivering at the same pace do.
qsizetype runPath(const Input &input, ResamplerFactory resamplers)
{
    FakeClock clock;
    BenchTimer timer;
    // A fresh processor on each call, so no run inherits buffered audio or resampler state from an
    // earlier one.
    AudioCaptureProcessor processor(clock, timer, std::move(resamplers));
    qsizetype emitted = 0;
    processor.setChunkHandler([&emitted](const AudioChunk &chunk) { emitted += chunk.data.size() / 2; });
    for (size_t i = 0; i < input.system.size(); ++i) {
        processor.handleSampleBuffer(input.system[i]);
        processor.handleSampleBuffer(input.microphone[i]);
    }
    return emitted;
}

void measureCpu()
{
    constexpr int kSeconds = 60;
    struct Variant
    {
        const char *name;
        ResamplerFactory resamplers;
        bool serverConverted;
    };
    const std::vector<Variant> variants{
        {"libsoxr (low quality, streaming)", SoxrResampler::factory(), false},
        {"libspeexdsp quality 3", SpeexResampler::factory(3), false},
        {"libspeexdsp quality 1", SpeexResampler::factory(1), false},
        {"server delivers 16 kHz mono", SoxrResampler::factory(), true},
    };
    for (const Variant &variant : variants) {
        const Input input = makeInput(kSeconds, variant.serverConverted);
        // The fastest of three runs over the same input is kept to damp noise from other load. It
        // is then reported per audio second: 0.12 s over 60 s gives 2 ms.
        double best = 1e9;
        qsizetype emitted = 0;
        for (int run = 0; run < 3; ++run) {
            const double start = cpuSeconds();
            emitted = runPath(input, variant.resamplers);
            best = std::min(best, cpuSeconds() - start);
        }
        std::fprintf(stderr, "%s: %lld samples out of %d s\n", variant.name, static_cast<long long>(emitted), kSeconds);
        BenchReport::row(QStringLiteral("Audio path CPU (best of 3), %1").arg(QLatin1String(variant.name)),
                         best * 1000.0 / kSeconds, QStringLiteral("ms per audio-s"), 3);
    }
}

// Run under callgrind with instrumentation off at start: counts only the path itself.
int callgrindChild(int seconds)
{
    const Input input = makeInput(seconds, false);
    CALLGRIND_START_INSTRUMENTATION;
    const qsizetype emitted = runPath(input, SoxrResampler::factory());
    CALLGRIND_STOP_INSTRUMENTATION;
    return emitted > 0 ? 0 : 1;
}

// Reruns this executable under callgrind in child mode with instrumentation off at start, then
// reads the "totals:" line of the output file. That total is divided by the audio seconds and by
// 1e6.
void measureInstructions(const QString &self)
{
    const QString valgrind = QStandardPaths::findExecutable(QStringLiteral("valgrind"));
    if (valgrind.isEmpty()) {
        std::fprintf(stderr, "Instructions: valgrind is not installed, skipped\n");
        return;
    }
    constexpr int kSeconds = 10;
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("callgrind.out"));
    QProcess process;
    process.start(valgrind, {QStringLiteral("--tool=callgrind"), QStringLiteral("--instr-atstart=no"),
                             QStringLiteral("--callgrind-out-file=") + out, self, QStringLiteral("--callgrind-child"),
                             QString::number(kSeconds)});
    // The run is given up to ten minutes, since callgrind slows the path down many times over.
    if (!process.waitForFinished(600'000) || process.exitCode() != 0) {
        std::fprintf(stderr, "Instructions: callgrind run failed\n");
        return;
    }
    QFile file(out);
    file.open(QIODevice::ReadOnly);
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^totals: (\\d+)"), QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(file.readAll()));
    if (!match.hasMatch()) {
        std::fprintf(stderr, "Instructions: no total in callgrind's output\n");
        return;
    }
    BenchReport::row(QStringLiteral("Audio path instructions (callgrind, libsoxr)"),
                     match.captured(1).toDouble() / kSeconds / 1e6, QStringLiteral("M per audio-s"), 2);
}

// Two sources with their own block sizes, jitter and a start offset; the timer fires at its
// deadline. Counts samples per second of simulated time.
void measureSkewedTimings()
{
    // Event-driven simulation. Each pass runs whichever comes first, the timer's deadline or the
    // next block of either source, and advances the simulated clock to it.
    constexpr double kSeconds = 300.0;
    FakeClock clock;
    BenchTimer timer;
    AudioCaptureProcessor processor(clock, timer, SoxrResampler::factory());
    qsizetype emitted = 0;
    processor.setChunkHandler([&emitted](const AudioChunk &chunk) { emitted += chunk.data.size() / 2; });
    // The fixed seed gives the same jitter sequence, and so the same result, on every run.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(0.0, 0.012);
    const AudioBlockFormat system{44'100, 2, AudioSampleType::float32, true};
    const AudioBlockFormat microphone{48'000, 1, AudioSampleType::int16, true};
    const qsizetype systemFrames = 1'024; // 23.2 ms
    const qsizetype microphoneFrames = 480; // 10 ms
    const double systemPeriod = double(systemFrames) / system.sampleRate;
    const double microphonePeriod = double(microphoneFrames) / microphone.sampleRate;
    int systemBlocks = 0;
    int microphoneBlocks = 0;
    const double microphoneOffset = 0.037;
    constexpr double kSettle = 10.0;
    qsizetype emittedAtStart = -1;
    qsizetype emittedAtEnd = 0;
    for (;;) {
        // Counts what has been emitted plus what the processor still holds: accumulated bytes and
        // the longer of the two queues. The difference between the two snapshots therefore does
        // not depend on how much happens to be buffered at either moment.
        if (emittedAtStart < 0 && timer.now >= kSettle)
            emittedAtStart = emitted + processor.accumulatedBytes() / 2
                             + std::max(processor.queuedSamples(AudioStreamKind::systemAudio),
                                        processor.queuedSamples(AudioStreamKind::microphone));
        // Each due time is the block's nominal time plus fresh jitter of 0 to 12 ms, so jitter
        // never accumulates. For example, system block 10 is nominally due at 11 × 1024 / 44100 ≈
        // 0.2554 s.
        const double systemDue = (systemBlocks + 1) * systemPeriod + jitter(random);
        const double microphoneDue = microphoneOffset + (microphoneBlocks + 1) * microphonePeriod + jitter(random);
        const double next = std::min(systemDue, microphoneDue);
        // The timer goes first when its deadline is no later than the next block, and the loop
        // then re-evaluates before any block is delivered.
        if (timer.pending && timer.deadline <= next) {
            timer.now = timer.deadline;
            processor.processCaptureTick();
            continue;
        }
        // Stops once the next block would fall past 300 s, taking the closing count before
        // delivering it.
        if (next > kSeconds) {
            emittedAtEnd = emitted + processor.accumulatedBytes() / 2
                             + std::max(processor.queuedSamples(AudioStreamKind::systemAudio),
                                        processor.queuedSamples(AudioStreamKind::microphone));
            break;
        }
        timer.now = next;
        // On equal due times the system-audio block is delivered first.
        if (systemDue <= microphoneDue) {
            processor.handleSampleBuffer(FakeAudioCaptureBackend::tone(AudioStreamKind::systemAudio, system, 440.0, 0.3,
                                                                       systemFrames, systemBlocks * systemFrames));
            ++systemBlocks;
        } else {
            processor.handleSampleBuffer(FakeAudioCaptureBackend::tone(AudioStreamKind::microphone, microphone, 230.0,
                                                                       0.3, microphoneFrames,
                                                                       microphoneBlocks * microphoneFrames));
            ++microphoneBlocks;
        }
    }
    // 23.2 ms and 10 ms blocks, 0-12 ms jitter, a 37 ms offset; counted after the settling time.
    BenchReport::row(QStringLiteral("Audio path under skewed timings: output rate"),
                     double(emittedAtEnd - emittedAtStart) / (kSeconds - kSettle), QStringLiteral("samples/s"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // Child mode for the callgrind run started by measureInstructions: "--callgrind-child
    // <seconds>".
    if (arguments.size() == 3 && arguments[1] == QLatin1String("--callgrind-child"))
        return callgrindChild(arguments[2].toInt());
    measureCpu();
    measureInstructions(app.applicationFilePath());
    measureSkewedTimings();
    return 0;
}
