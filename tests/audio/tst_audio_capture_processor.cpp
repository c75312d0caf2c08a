#include "audio/audio_capture_processor.h"
#include "audio/soxr_resampler.h"
#include "audio_test_support.h"
#include "platform/clock/clock.h"
#include "support/diagnostic_capture.h"
#include "support/fake_clock.h"

#include <QTest>

#include <algorithm>
#include <functional>

using namespace AudioTestSupport;
using namespace std::chrono_literals;

namespace {

AudioBlock pcm16(AudioStreamKind stream, std::vector<qint16> samples)
{
    AudioBlock block;
    block.stream = stream;
    block.format = kTargetFormat;
    block.data = QByteArray(reinterpret_cast<const char *>(samples.data()), qsizetype(samples.size() * 2));
    return block;
}

AudioBlock constant(AudioStreamKind stream, qsizetype samples, qint16 value)
{
    return pcm16(stream, std::vector<qint16>(size_t(samples), value));
}

constexpr auto kSystem = AudioStreamKind::systemAudio;
constexpr auto kMicrophone = AudioStreamKind::microphone;
constexpr qint16 kLoud = 8'000;

// A processor at 16 kHz in and out (no resampling), so sample counts are exact.
struct Fixture
{
    FakeClock clock;
    FakeProcessingTimer timer;
    AudioCaptureProcessor processor{clock, timer, SoxrResampler::factory()};
    QList<EmittedChunk> chunks;
    int webRTCNotices = 0;

    Fixture()
    {
        processor.setChunkHandler([this](const AudioChunk &chunk) {
            chunks.append({chunk.data, chunk.source, chunk.timestamp});
        });
        processor.setWebRTCMicModeHandler([this] { ++webRTCNotices; });
    }

    void fire()
    {
        QVERIFY(timer.isPending());
        processor.processCaptureTick();
    }
    // Everything emitted so far, whole chunks and the accumulator's rest, in 16-bit samples.
    qsizetype emittedSamples() const { return joined(chunks).size() / 2 + processor.accumulatedBytes() / 2; }
};

} // namespace

class AudioCaptureProcessorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sourceChoice()
    {
        using S = AudioSource;
        struct Case
        {
            const char *name;
            QList<S> history;                 // recorded beforehand by ticks with sound on that source only
            std::optional<qint16> system;     // none: no system block
            std::optional<qint16> microphone; // none: no microphone block
            S source;
            QList<S> historyAfter;
        };
        const std::vector<Case> cases{
            {"both active", {}, kLoud, kLoud, S::mixed, {S::mixed}},
            {"only the microphone active", {}, 0, kLoud, S::microphone, {S::microphone}},
            {"only the system active", {}, kLoud, 0, S::systemAudio, {S::systemAudio}},
            {"both silent, microphone dominant",
             {S::microphone, S::microphone, S::systemAudio},
             0,
             0,
             S::microphone,
             {S::microphone, S::microphone, S::systemAudio}},
            {"both silent, a tie",
             {S::microphone, S::systemAudio},
             0,
             0,
             S::systemAudio,
             {S::microphone, S::systemAudio}},
            {"both silent, no history", {}, 0, 0, S::mixed, {}},
            {"lone active microphone", {}, std::nullopt, kLoud, S::microphone, {S::microphone}},
            {"lone silent microphone", {S::systemAudio}, std::nullopt, 0, S::mixed, {S::systemAudio}},
            {"lone active system", {}, kLoud, std::nullopt, S::systemAudio, {S::systemAudio}},
            {"lone silent system", {}, 0, std::nullopt, S::mixed, {}},
        };
        for (const Case &c : cases) {
            Fixture f;
            for (S source : c.history) {
                f.processor.handleSampleBuffer(constant(kSystem, 800, source == S::systemAudio ? kLoud : 0));
                f.processor.handleSampleBuffer(constant(kMicrophone, 800, source == S::microphone ? kLoud : 0));
            }
            f.chunks.clear();
            if (c.system)
                f.processor.handleSampleBuffer(constant(kSystem, 800, *c.system));
            if (c.microphone)
                f.processor.handleSampleBuffer(constant(kMicrophone, 800, *c.microphone));
            if (!c.system || !c.microphone)
                f.fire();
            QVERIFY2(f.chunks.size() == 1, c.name);
            QVERIFY2(f.chunks[0].source == c.source, c.name);
            QVERIFY2(f.processor.recentActiveSources() == c.historyAfter, c.name);
        }
    }

    void bothSourcesTickAtOnceAndMixByWeight()
    {
        Fixture f;
        f.processor.handleSampleBuffer(constant(kSystem, 800, 1'000));
        QCOMPARE(f.timer.armedDelays, QList<std::chrono::milliseconds>{50ms});
        f.processor.handleSampleBuffer(constant(kMicrophone, 800, -1'000));
        QVERIFY(!f.timer.isPending());
        QCOMPARE(f.chunks.size(), 1);
        QCOMPARE(samplesOf(f.chunks[0].data), std::vector<qint16>(800, -200));
    }

    void laterBlocksOfOneSourceQueueInsteadOfReplacing()
    {
        Fixture f;
        std::vector<qint16> first(500);
        std::vector<qint16> second(500);
        for (int i = 0; i < 500; ++i) {
            first[size_t(i)] = qint16(i);
            second[size_t(i)] = qint16(500 + i);
        }
        f.processor.handleSampleBuffer(pcm16(kSystem, first));
        f.processor.handleSampleBuffer(pcm16(kSystem, second));
        QCOMPARE(f.timer.armedDelays.size(), 1); // a later block does not move the deadline
        f.fire();
        QCOMPARE(f.chunks.size(), 1);
        const std::vector<qint16> emitted = samplesOf(f.chunks[0].data);
        for (int i = 0; i < 800; ++i)
            QCOMPARE(emitted[size_t(i)], qint16(i));
        QCOMPARE(f.processor.accumulatedBytes(), 400);
    }

    void sourcesWithDifferentBlockSizesAreAlignedByTime()
    {
        // 0.5 s of each source: the system audio in 400-sample blocks, the microphone in
        // 160-sample blocks, delivered in the order of their arrival times.
        Fixture f;
        qsizetype systemAt = 0;
        qsizetype microphoneAt = 0;
        while (systemAt < 8'000 || microphoneAt < 8'000) {
            if (microphoneAt >= 8'000 || (systemAt < 8'000 && systemAt + 400 <= microphoneAt + 160)) {
                f.processor.handleSampleBuffer(constant(kSystem, 400, 1'000));
                systemAt += 400;
            } else {
                f.processor.handleSampleBuffer(constant(kMicrophone, 160, 500));
                microphoneAt += 160;
            }
        }
        QCOMPARE(f.emittedSamples(), qsizetype(8'000)); // nothing lost, nothing padded
        for (qint16 sample : samplesOf(joined(f.chunks)))
            QCOMPARE(sample, qint16(700)); // every sample mixed, 0.4 × 1,000 + 0.6 × 500
        QCOMPARE(f.processor.queuedSamples(kSystem) + f.processor.queuedSamples(kMicrophone), qsizetype(0));
    }

    void theRestOfTheLongerSourceWaitsThenLeavesAlone()
    {
        Fixture f;
        f.processor.handleSampleBuffer(constant(kSystem, 1'000, 1'000));
        f.processor.handleSampleBuffer(constant(kMicrophone, 200, 0));
        QCOMPARE(f.processor.queuedSamples(kSystem), qsizetype(800));
        QVERIFY(f.timer.isPending());
        f.fire();
        QCOMPARE(f.processor.queuedSamples(kSystem), qsizetype(0));
        QCOMPARE(f.emittedSamples(), qsizetype(1'000));
        QCOMPARE(f.chunks.size(), 1);
        const std::vector<qint16> emitted = samplesOf(f.chunks[0].data);
        QCOMPARE(emitted[0], qint16(400)); // mixed with the microphone: 0.4 of the system audio
        QCOMPARE(emitted[199], qint16(400));
        QCOMPARE(emitted[200], qint16(1'000)); // alone, as it was captured
        QCOMPARE(emitted[799], qint16(1'000));
    }

    // Under load one stream of the sound server can fall behind the other for a while. A source
    // whose quiet blocks come late is not shifted behind the other for good: its late silence
    // belongs to a stretch that already went out, and never goes out later as a gap in the middle
    // of what the other source says. Late sound goes out all the same.
    void aLateSourceLeavesNoGapInTheOthersSpeech()
    {
        constexpr qsizetype kBlock = 160; // 10 ms
        Fixture f;
        qsizetype said = 0; // samples of speech on the system audio
        const auto speak = [&] {
            f.processor.handleSampleBuffer(constant(kSystem, kBlock, kLoud));
            said += kBlock;
        };
        const auto listen = [&] { f.processor.handleSampleBuffer(constant(kMicrophone, kBlock, 0)); };
        // One source's blocks come on time, the other's not for a while: the timer sends the
        // punctual source alone every 50 ms, then the late blocks come all at once.
        const auto fallBehind = [&f](const std::function<void()> &onTime, const std::function<void()> &late,
                                     int blocks) {
            for (int block = 1; block <= blocks; ++block) {
                onTime();
                if (block % 5 == 0)
                    f.fire();
            }
            for (int block = 0; block < blocks; ++block)
                late();
        };
        fallBehind(speak, listen, 30); // the silent microphone 300 ms
        for (int block = 0; block < 50; ++block) {
            speak();
            listen();
        }
        fallBehind(listen, speak, 10); // then the speech 100 ms
        for (int block = 0; block < 20; ++block) {
            speak();
            listen();
        }
        // Quiet on both sides, so that the last of the speech leaves the chunker.
        for (int block = 0; block < 10; ++block) {
            f.processor.handleSampleBuffer(constant(kSystem, kBlock, 0));
            listen();
        }

        const std::vector<qint16> emitted = samplesOf(joined(f.chunks));
        const auto lastSound =
            std::find_if(emitted.rbegin(), emitted.rend(), [](qint16 sample) { return sample != 0; });
        const std::vector<qint16> speech(emitted.begin(), lastSound.base());
        QCOMPARE(qsizetype(std::count_if(speech.begin(), speech.end(), [](qint16 sample) { return sample != 0; })),
                 said); // every sample of the speech went out
        qsizetype gap = 0;
        qsizetype longestGap = 0;
        for (qint16 sample : speech) {
            gap = sample == 0 ? gap + 1 : 0;
            longestGap = std::max(longestGap, gap);
        }
        // At most the 100 ms the speech was late; not the 300 ms the microphone was, too.
        QVERIFY2(longestGap <= 10 * kBlock, qPrintable(QString::number(longestGap)));
    }

    // A chunk is timed when its last sample was captured, by the capture's own clock (the samples
    // each source has given since the capture began), whenever the machine hands its blocks on:
    // late on a busy machine, or after the sound server paused. Both sources speak 10 ms blocks;
    // the microphone's first comes 300 ms after the system audio's.
    void chunksAreTimedByTheCapturesOwnClock_data()
    {
        QTest::addColumn<QList<int>>("lateness"); // ms each block comes after its last sample, by turns
        QTest::addColumn<int>("pauseMs");         // of the sound server after block 100, none delivered
        QTest::newRow("on time") << QList<int>{0} << 0;
        // Handed on up to 228 ms late, several at once: 12 ms later for each 10 ms block, then on time.
        QList<int> busy;
        for (int block = 0; block < 20; ++block)
            busy.append(block * 12);
        QTest::newRow("late on a busy machine") << busy << 0;
        QTest::newRow("the first block late") << QList<int>{40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0} << 0;
        QTest::newRow("a pause of the sound server") << busy << 3000;
    }
    void chunksAreTimedByTheCapturesOwnClock()
    {
        QFETCH(QList<int>, lateness);
        QFETCH(int, pauseMs);
        constexpr qsizetype kBlock = 160;   // 10 ms
        constexpr int kMicrophoneFrom = 30; // its first block is the system's 31st
        Fixture f;
        const QDateTime begin = f.clock.now();
        // Blocks in the order they come: due at the end of their 10 ms (after the pause, if any).
        struct Due
        {
            qint64 atMs;
            AudioStreamKind stream;
        };
        QList<Due> blocks;
        qint64 comesMs = 0; // a block never comes before the one captured before it
        for (int block = 0; block < 200; ++block) {
            const qint64 capturedMs = 10 * (block + 1) + (block >= 100 ? pauseMs : 0);
            comesMs = std::max(comesMs, capturedMs + lateness.at(block % lateness.size()));
            blocks.append({comesMs, kSystem});
            if (block >= kMicrophoneFrom)
                blocks.append({comesMs, kMicrophone});
        }
        std::stable_sort(blocks.begin(), blocks.end(), [](const Due &a, const Due &b) { return a.atMs < b.atMs; });
        QDateTime armedAt;
        const auto armedNow = [&](bool wasPending) {
            if (!wasPending && f.timer.isPending())
                armedAt = f.clock.now();
        };
        for (const Due &due : std::as_const(blocks)) {
            // The timer sends one source alone when the other's block has not come 50 ms on.
            while (f.timer.isPending() && armedAt.addMSecs(50) <= begin.addMSecs(due.atMs)) {
                f.clock.set(armedAt.addMSecs(50));
                f.fire();
                armedNow(false);
            }
            f.clock.set(begin.addMSecs(due.atMs));
            const bool wasPending = f.timer.isPending();
            f.processor.handleSampleBuffer(constant(due.stream, kBlock, kLoud));
            armedNow(wasPending);
        }
        f.processor.flush();

        QCOMPARE(f.chunks.size(), 40);
        for (qsizetype chunk = 0; chunk < f.chunks.size(); ++chunk) {
            const qint64 endMs = 50 * (chunk + 1) + (chunk >= 20 ? pauseMs : 0);
            QVERIFY2(f.chunks.at(chunk).timestamp == begin.addMSecs(endMs),
                     qPrintable(QStringLiteral("chunk %1 timed %2 ms after the capture began, not %3")
                                    .arg(chunk)
                                    .arg(begin.msecsTo(f.chunks.at(chunk).timestamp))
                                    .arg(endMs)));
        }
    }

    // A sound card whose clock runs slow against the system's (1,000 ppm) gives fewer samples than
    // the wall clock counts: a minute on, the chunks are still timed as the wall clock saw them
    // captured, not 60 ms early.
    void aSoundCardSlowerThanTheSystemClockIsFollowed()
    {
        constexpr qsizetype kBlock = 160; // 10 ms of the card's
        constexpr double kSlow = 1.001;
        Fixture f;
        const QDateTime begin = f.clock.now();
        for (int block = 0; block < 6000; ++block) {
            f.clock.set(begin.addMSecs(qint64(10 * (block + 1) * kSlow)));
            f.processor.handleSampleBuffer(constant(kSystem, kBlock, kLoud));
            f.processor.handleSampleBuffer(constant(kMicrophone, kBlock, 0));
        }
        QCOMPARE(f.chunks.size(), 1200);
        const qint64 lastEndMs = qint64(60'000 * kSlow);
        const qint64 off = begin.addMSecs(lastEndMs).msecsTo(f.chunks.last().timestamp);
        QVERIFY2(std::abs(off) <= 6, qPrintable(QStringLiteral("the last chunk timed %1 ms off").arg(off)));
    }

    void webRTCMicrophoneMode()
    {
        Fixture f;
        f.processor.handleSampleBuffer(FakeAudioCaptureBackend::silence(kSystem, kWebRTCFormat, 480));
        f.processor.handleSampleBuffer(FakeAudioCaptureBackend::silence(kMicrophone, kMicrophoneFormat, 480));
        QCOMPARE(f.webRTCNotices, 0);
        QVERIFY(!f.processor.webRTCMicDetected());

        f.processor.handleSampleBuffer(FakeAudioCaptureBackend::silence(kMicrophone, kWebRTCFormat, 480));
        f.processor.handleSampleBuffer(FakeAudioCaptureBackend::silence(kMicrophone, kWebRTCFormat, 480));
        QCOMPARE(f.webRTCNotices, 1);
        QVERIFY(f.processor.webRTCMicDetected());

        f.processor.reset();
        QVERIFY(!f.processor.webRTCMicDetected());
        f.processor.handleSampleBuffer(FakeAudioCaptureBackend::silence(kMicrophone, kWebRTCFormat, 480));
        QCOMPARE(f.webRTCNotices, 2);
    }

    void webRTCModeWaitsLongerAndCutsLargerChunksWithoutLosingALoneBuffer()
    {
        Fixture f;
        f.processor.handleSampleBuffer(
            FakeAudioCaptureBackend::tone(kMicrophone, kWebRTCFormat, 300.0, 0.5, 4'800)); // 100 ms
        QCOMPARE(f.timer.armedDelays.last(), 150ms);
        f.clock.advance(150);
        f.fire();
        QVERIFY(f.chunks.isEmpty()); // less than 4,800 bytes so far
        const qsizetype kept = f.processor.accumulatedBytes();
        QVERIFY(kept > 2'000); // but the lone buffer was not dropped as stale
        f.processor.handleSampleBuffer(
            FakeAudioCaptureBackend::tone(kMicrophone, kWebRTCFormat, 300.0, 0.5, 4'800, 4'800));
        f.clock.advance(150);
        f.fire();
        QCOMPARE(f.chunks.size(), 1);
        QCOMPARE(f.chunks[0].data.size(), 4'800);
        QCOMPARE(f.chunks[0].source, AudioSource::microphone);
        QCOMPARE(f.chunks[0].data.left(kept).size(), kept);
    }

    // A chunk holding the audio of two ticks is credited to the sound in it: the one of which it
    // holds the most, and never a quiet tick that only completed it.
    void chunksAreWholeAndCarryTheSourceOfTheSoundInThem()
    {
        Fixture f;
        f.processor.handleSampleBuffer(constant(kMicrophone, 750, kLoud)); // 1,500 bytes
        f.fire();
        QVERIFY(f.chunks.isEmpty());
        f.processor.handleSampleBuffer(constant(kSystem, 371, kLoud)); // 742 bytes
        f.fire();
        QCOMPARE(f.chunks.size(), 1);
        QCOMPARE(f.chunks[0].data.size(), 1'600);
        QCOMPARE(f.chunks[0].source, AudioSource::microphone);
        QCOMPARE(f.processor.accumulatedBytes(), 642);

        f.processor.handleSampleBuffer(constant(kSystem, 800, 0)); // quiet, 1,600 bytes
        f.fire();
        QCOMPARE(f.chunks.size(), 2);
        QCOMPARE(f.chunks[1].source, AudioSource::systemAudio);
    }

    void resamplesEachSourceWithItsOwnConverter()
    {
        // 1 s of 44.1 kHz stereo float system audio and 48 kHz mono microphone audio.
        Fixture f;
        for (int block = 0; block < 100; ++block) {
            f.processor.handleSampleBuffer(
                FakeAudioCaptureBackend::tone(kSystem, kSystemFormat, 440.0, 0.5, 441, block * 441));
            f.processor.handleSampleBuffer(FakeAudioCaptureBackend::silence(kMicrophone, kMicrophoneFormat, 480));
        }
        if (f.timer.isPending())
            f.fire();
        QVERIFY2(f.emittedSamples() > 15'500 && f.emittedSamples() <= 16'000,
                 qPrintable(QString::number(f.emittedSamples())));
        const std::vector<qint16> samples = samplesOf(joined(f.chunks));
        QCOMPARE(dominantFrequency(std::span(samples).subspan(400)), 440.0);
        QCOMPARE(f.chunks.last().source, AudioSource::systemAudio);
    }

    void unusableBlocksAreDroppedWithAThrottledDiagnostic()
    {
        DiagnosticCapture diagnostics;
        Fixture f;
        AudioBlock broken = FakeAudioCaptureBackend::silence(kMicrophone, kMicrophoneFormat, 480);
        broken.format.sampleRate = 0;
        for (int i = 0; i < 5; ++i) {
            f.processor.handleSampleBuffer(broken);
            f.clock.advance(200);
        }
        QCOMPARE(diagnostics.lines(),
                 QStringList{QStringLiteral(
                     "⚠️ [mic] PCM: AVAudioFormat init failed fmt=lpcm flags=0x9 sr=0 ch=1 bpf=4 bits=32")});
        f.clock.advance(1'000);
        broken.stream = kSystem;
        broken.format.channelCount = 0;
        broken.format.sampleRate = 44'100;
        f.processor.handleSampleBuffer(broken);
        QCOMPARE(diagnostics.lines().size(), 2);
        QVERIFY(
            diagnostics.lines().last().startsWith(QStringLiteral("⚠️ [system] PCM: AVAudioFormat init failed")));
        QVERIFY(!f.timer.isPending());

        diagnostics.clear();
        f.processor.handleSampleBuffer(FakeAudioCaptureBackend::silence(kMicrophone, kMicrophoneFormat, 0));
        QVERIFY(diagnostics.lines().isEmpty());
        QVERIFY(!f.timer.isPending());
    }

    void resetForgetsEverything()
    {
        Fixture f;
        f.processor.handleSampleBuffer(constant(kMicrophone, 700, kLoud));
        f.fire();
        f.processor.handleSampleBuffer(constant(kSystem, 300, kLoud));
        f.processor.reset();
        QVERIFY(!f.timer.isPending());
        QCOMPARE(f.processor.accumulatedBytes(), 0);
        QCOMPARE(f.processor.queuedSamples(kSystem), qsizetype(0));
        QVERIFY(f.processor.recentActiveSources().isEmpty());
        f.processor.handleSampleBuffer(constant(kMicrophone, 800, kLoud));
        f.fire();
        QCOMPARE(f.chunks.size(), 1);
        QCOMPARE(samplesOf(f.chunks[0].data), std::vector<qint16>(800, kLoud));
    }
};

QTEST_GUILESS_MAIN(AudioCaptureProcessorTest)
#include "tst_audio_capture_processor.moc"
