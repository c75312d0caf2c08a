/*
 * Unit tests for the audio pipeline's pure pieces, run without a sound server: downmixing any
 * input block to mono float, float to 16-bit rounding and clipping, little-endian packing, the
 * activity threshold, the two-stream mix, the recent-source history, the byte chunker and the
 * streaming resampler. Inputs are built in memory, either with blockOf from raw sample vectors or
 * as tones from FakeAudioCaptureBackend. The expected values are fixed numbers worked out by hand,
 * so each table row pins down one rule: a weight, a threshold, a tie-break or a boundary.
 * Data-driven rows for the chunker carry ChunkerTick values, which is why that type is registered
 * as a metatype.
 */
#include "audio/audio_activity.h"
#include "audio/audio_chunker.h"
#include "audio/audio_conversion.h"
#include "audio/audio_mixing.h"
#include "audio/soxr_resampler.h"
#include "audio_test_support.h"

#include <QTest>

#include <cstring>

using namespace AudioTestSupport;

namespace {

// Copies the samples' bytes in host order into a block; the format's fourth field is true for
// interleaved frames and false for planar ones, as the case names below show.
template<typename Sample>
AudioBlock blockOf(AudioBlockFormat format, const std::vector<Sample> &samples)
{
    AudioBlock block;
    block.format = format;
    block.data = QByteArray(reinterpret_cast<const char *>(samples.data()), qsizetype(samples.size() * sizeof(Sample)));
    return block;
}

// The bytes of one tick handed to the chunker.
struct ChunkerTick
{
    // Number of bytes this tick hands to the chunker.
    qsizetype bytes;
    AudioSource source;
    // Whether the tick heard sound; quiet ticks lose the source vote to active ones.
    bool active;
};

} // namespace

// Needed so that QList<ChunkerTick> can be a QTest data column.
Q_DECLARE_METATYPE(ChunkerTick)

class AudioConversionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyInputFormatBecomesTheMeanOfItsChannels()
    {
        struct Case
        {
            const char *name;
            AudioBlock block;
            std::vector<float> expected;
        };
        // Worked rows: interleaved stereo {0.5, -0.25, 1.0, 0.0} has frames (0.5, -0.25) and (1.0,
        // 0.0), whose means are 0.125 and 0.5; in planar order channel 0 is {0.5, 1.0} and channel
        // 1 is {-0.25, 0.0}, which gives the same means. 16,384 scales to 0.5 and -32,768 to -1.0;
        // 1 << 30 over 2^31 is 0.5. Three 16-bit samples in stereo form one frame, and the lone 5
        // is dropped.
        const std::vector<Case> cases{
            {"float mono", blockOf<float>({48'000, 1, AudioSampleType::float32, true}, {0.5f, -0.25f}), {0.5f, -0.25f}},
            {"float stereo interleaved", blockOf<float>({44'100, 2, AudioSampleType::float32, true}, {0.5f, -0.25f, 1.0f, 0.0f}),
             {0.125f, 0.5f}},
            {"float stereo planar", blockOf<float>({44'100, 2, AudioSampleType::float32, false}, {0.5f, 1.0f, -0.25f, 0.0f}),
             {0.125f, 0.5f}},
            {"16-bit stereo interleaved", blockOf<qint16>({48'000, 2, AudioSampleType::int16, true}, {16'384, -16'384, -32'768, 0}),
             {0.0f, -0.5f}},
            {"16-bit stereo planar", blockOf<qint16>({48'000, 2, AudioSampleType::int16, false}, {16'384, -32'768, 16'384, 0}),
             {0.5f, -0.5f}},
            {"32-bit three channels", blockOf<qint32>({32'000, 3, AudioSampleType::int32, true}, {1 << 30, 1 << 30, 1 << 30}),
             {0.5f}},
            {"trailing partial frame ignored", blockOf<qint16>({16'000, 2, AudioSampleType::int16, true}, {16'384, 16'384, 5}),
             {0.5f}},
        };
        for (const Case &c : cases) {
            const std::vector<float> mono = AudioConversion::toMonoFloat(c.block);
            QVERIFY2(mono.size() == c.expected.size(), c.name);
            for (size_t i = 0; i < mono.size(); ++i)
                QVERIFY2(std::abs(mono[i] - c.expected[i]) < 1e-6f, c.name);
        }
        // A sample rate of 0 yields no output even when there are samples.
        QVERIFY(AudioConversion::toMonoFloat(blockOf<float>({0, 2, AudioSampleType::float32, true}, {0.5f, 0.5f})).empty());
    }

    void floatsBecomeRoundedClipped16BitSamples()
    {
        std::vector<qint16> out;
        // 0.5 becomes 16,384; 1.0 and 1.5 clip to 32,767; -1.0 and -2.0 clip to -32,768; 0.00001 ×
        // 32,768 ≈ 0.33 rounds to 0.
        AudioConversion::appendInt16(std::vector<float>{0.0f, 0.5f, -0.5f, 1.0f, 1.5f, -1.0f, -2.0f, 0.00001f}, out);
        QCOMPARE(out, (std::vector<qint16>{0, 16'384, -16'384, 32'767, 32'767, -32'768, -32'768, 0}));
    }

    void samplesBecomeLittleEndianBytes()
    {
        const std::vector<qint16> samples{1, -2, 0x1234};
        // The low byte comes first: 1 is 01 00, -2 is fe ff, 0x1234 is 34 12.
        QCOMPARE(AudioConversion::pcmBufferToData(samples), QByteArray::fromHex("0100feff3412"));
        QVERIFY(AudioConversion::pcmBufferToData({}).isEmpty());
    }

    void activityThresholds()
    {
        const AudioBlockFormat int16Mono{16'000, 1, AudioSampleType::int16, true};
        const AudioBlockFormat floatStereo{48'000, 2, AudioSampleType::float32, true};
        const AudioBlockFormat floatMono{48'000, 1, AudioSampleType::float32, true};
        const AudioBlockFormat int32Mono{48'000, 1, AudioSampleType::int32, true};
        // Builds a 16-bit mono block of the given loud samples followed by quiet zero samples.
        const auto int16s = [&](std::vector<qint16> loud, size_t quiet) {
            loud.resize(loud.size() + quiet, 0);
            return blockOf<qint16>(int16Mono, loud);
        };
        struct Case
        {
            const char *name;
            AudioBlock block;
            bool active;
        };
        // The rows pin the rule: more than ten samples must exceed the level, so ten do not count
        // and eleven do. For 16-bit that level is a magnitude of 66 (65 fails). For float it is
        // above 0.002 (exactly 0.002 fails). For 32-bit it is 66 << 16. Samples are counted over
        // all channels, so 12 stereo floats count as 12.
        const std::vector<Case> cases{
            {"ten loud 16-bit samples", int16s(std::vector<qint16>(10, 30'000), 100), false},
            {"eleven loud 16-bit samples", int16s(std::vector<qint16>(11, 30'000), 100), true},
            {"-32768 counts", int16s(std::vector<qint16>(11, -32'768), 0), true},
            {"65 does not count", int16s(std::vector<qint16>(50, 65), 0), false},
            {"66 counts", int16s(std::vector<qint16>(11, -66), 0), true},
            {"float 0.0021 eleven times", blockOf<float>(floatMono, std::vector<float>(11, -0.0021f)), true},
            {"float exactly 0.002", blockOf<float>(floatMono, std::vector<float>(500, 0.002f)), false},
            {"float counted over both channels", blockOf<float>(floatStereo, std::vector<float>(12, 0.01f)), true},
            {"32-bit at the 16-bit level", blockOf<qint32>(int32Mono, std::vector<qint32>(11, 66 << 16)), true},
            {"32-bit just below it", blockOf<qint32>(int32Mono, std::vector<qint32>(11, (66 << 16) - 1)), false},
            {"no frames", blockOf<float>(floatMono, {}), false},
        };
        for (const Case &c : cases)
            QVERIFY2(AudioActivity::hasAudioActivity(c.block) == c.active, c.name);
    }

    void mixingWeightsAndLengths()
    {
        struct Case
        {
            qint16 system;
            qint16 microphone;
            qint16 mixed;
        };
        // The cases fit 0.4 × system + 0.6 × microphone truncated toward zero: 400 - 600 = -200, 7
        // × 0.4 = 2.8 gives 2, -2.8 gives -2, 9 × 0.6 = 5.4 gives 5, and full scale on both stays
        // at full scale.
        for (const Case &c : {Case{1'000, -1'000, -200}, Case{7, 0, 2}, Case{-7, 0, -2}, Case{32'767, 32'767, 32'767},
                              Case{-32'768, -32'768, -32'768}, Case{0, 9, 5}}) {
            const std::vector<qint16> system{c.system};
            const std::vector<qint16> microphone{c.microphone};
            QCOMPARE(AudioMixing::mixBuffers(system, microphone).front(), c.mixed);
        }
        // The output takes the longer length; past the 320 microphone samples the system sample
        // keeps only its 0.4 weight, so 1,000 becomes 400.
        const std::vector<qint16> system(371, 1'000);
        const std::vector<qint16> microphone(320, 1'000);
        const std::vector<qint16> mixed = AudioMixing::mixBuffers(system, microphone);
        QCOMPARE(mixed.size(), size_t(371));
        QCOMPARE(mixed[319], qint16(1'000));
        QCOMPARE(mixed[320], qint16(400));
        QCOMPARE(mixed[370], qint16(400));
    }

    void dominantRecentSource()
    {
        using S = AudioSource;
        struct Case
        {
            QList<S> recorded;
            S dominant;
            QList<S> kept;
        };
        // The rows show the rule: empty history gives mixed; the most frequent of the last three
        // wins; a tie goes to the latest (mic then system gives system); a fourth entry drops the
        // oldest, here mixed.
        const std::vector<Case> cases{
            {{}, S::mixed, {}},
            {{S::microphone, S::microphone, S::systemAudio}, S::microphone, {S::microphone, S::microphone, S::systemAudio}},
            {{S::microphone, S::systemAudio}, S::systemAudio, {S::microphone, S::systemAudio}},
            {{S::systemAudio, S::microphone, S::mixed}, S::mixed, {S::systemAudio, S::microphone, S::mixed}},
            {{S::mixed, S::microphone, S::systemAudio, S::systemAudio}, S::systemAudio,
             {S::microphone, S::systemAudio, S::systemAudio}},
        };
        for (const Case &c : cases) {
            AudioSourceHistory history;
            for (S source : c.recorded)
                history.recordActiveSource(source);
            QCOMPARE(history.dominantRecentSource(), c.dominant);
            QCOMPARE(history.recentActiveSources(), c.kept);
        }
    }

    void chunkBoundaries()
    {
        QList<EmittedChunk> chunks;
        const auto collect = [&chunks](const QByteArray &chunk, AudioSource source) { chunks.append({chunk, source}); };
        AudioChunker chunker;
        // 1,500 bytes are short of a 1,600-byte chunk, so nothing is emitted yet.
        chunker.emitAudioChunks(QByteArray(1'500, 'a'), AudioSource::microphone, true, 1'600, collect);
        QVERIFY(chunks.isEmpty());
        chunker.emitAudioChunks(QByteArray(742, 'b'), AudioSource::systemAudio, true, 1'600, collect);
        QCOMPARE(chunks.size(), 1);
        // The first chunk takes 100 of the 742 new bytes, leaving 642 pending.
        QCOMPARE(chunks[0].data, QByteArray(1'500, 'a') + QByteArray(100, 'b'));
        QCOMPARE(chunker.pendingBytes(), 642);

        chunks.clear();
        AudioChunker webRTC;
        webRTC.emitAudioChunks(QByteArray(3'000, 'c'), AudioSource::mixed, true, 4'800, collect);
        QVERIFY(chunks.isEmpty());
        // 3,000 + 6,600 = 9,600 bytes are exactly two 4,800-byte chunks, with nothing left over.
        webRTC.emitAudioChunks(QByteArray(6'600, 'd'), AudioSource::mixed, true, 4'800, collect);
        QCOMPARE(chunks.size(), 2);
        QCOMPARE(webRTC.pendingBytes(), 0);

        AudioChunker unheard;
        // A quiet tick still advances the boundaries: 3,300 bytes leave 100 pending.
        unheard.emitAudioChunks(QByteArray(3'300, 'e'), AudioSource::mixed, false, 1'600, {});
        QCOMPARE(unheard.pendingBytes(), 100);
    }

    // A chunk holding the bytes of several ticks is credited to the ticks that heard sound in it,
    // not to a quiet tick that completed it.
    void aChunkCarriesTheSourceOfTheSoundInIt_data()
    {
        // Worked rows with 1,600-byte chunks: 1,400 system bytes plus 200 quiet bytes give
        // systemAudio, and the remaining 1,600 quiet bytes give mixed. In the three-tick row, 300
        // + 400 + 900 = 1,600 and only the microphone tick was active. When no tick is active, the
        // tick that completes the chunk decides.
        QTest::addColumn<QList<ChunkerTick>>("ticks");
        QTest::addColumn<QList<AudioSource>>("sources");
        using S = AudioSource;
        // clang-format off
        QTest::newRow("sound carried over, quiet tick completes") << QList<ChunkerTick>{{1'400, S::systemAudio, true}, {1'800, S::mixed, false}} << QList<S>{S::systemAudio, S::mixed};
        QTest::newRow("quiet carried over, sound completes") << QList<ChunkerTick>{{1'400, S::mixed, false}, {1'800, S::microphone, true}} << QList<S>{S::microphone, S::microphone};
        QTest::newRow("two voices: the one with more bytes") << QList<ChunkerTick>{{1'500, S::microphone, true}, {100, S::systemAudio, true}} << QList<S>{S::microphone};
        QTest::newRow("three ticks in one chunk") << QList<ChunkerTick>{{300, S::systemAudio, false}, {400, S::microphone, true}, {900, S::systemAudio, false}} << QList<S>{S::microphone};
        QTest::newRow("only quiet ticks: the completing one") << QList<ChunkerTick>{{1'000, S::microphone, false}, {600, S::systemAudio, false}} << QList<S>{S::systemAudio};
        // clang-format on
    }
    void aChunkCarriesTheSourceOfTheSoundInIt()
    {
        QFETCH(QList<ChunkerTick>, ticks);
        QFETCH(QList<AudioSource>, sources);
        QList<AudioSource> emitted;
        AudioChunker chunker;
        // All ticks go through one chunker, so bytes carried over from one tick join those of the
        // next.
        for (const ChunkerTick &tick : ticks)
            chunker.emitAudioChunks(QByteArray(tick.bytes, 'x'), tick.source, tick.active, 1'600,
                                    [&](const QByteArray &, AudioSource source) { emitted.append(source); });
        QCOMPARE(emitted, sources);
    }

    void streamingResamplerJoinsBlocksWithoutSeams()
    {
        // 2 s of a 440 Hz tone in 1,024-frame stereo blocks at 44.1 kHz, one resampler throughout.
        SoxrResampler resampler(44'100, 16'000);
        std::vector<float> output;
        qsizetype frames = 0;
        // Runs until 88,200 frames (2 s); 87 blocks of 1,024 end at 89,088 frames. Passing frames
        // as the start keeps the tone's phase continuous from block to block.
        while (frames < 88'200) {
            const AudioBlock block = FakeAudioCaptureBackend::tone(AudioStreamKind::systemAudio, kSystemFormat, 440.0, 0.5,
                                                                   1'024, frames);
            frames += 1'024;
            resampler.process(AudioConversion::toMonoFloat(block), output);
        }
        // 89,088 × 16,000 / 44,100 ≈ 32,322.2 output samples; up to 400 fewer may still be held
        // inside the resampler.
        const double expected = double(frames) * 16'000.0 / 44'100.0;
        QVERIFY2(output.size() <= size_t(expected) + 1, qPrintable(QString::number(output.size())));
        QVERIFY2(output.size() > size_t(expected - 400), qPrintable(QString::number(output.size())));
        std::vector<qint16> samples;
        AudioConversion::appendInt16(output, samples);
        // The first 400 output samples, 25 ms, are skipped while the resampler settles.
        const std::span<const qint16> settled(samples.begin() + 400, samples.end());
        QCOMPARE(dominantFrequency(settled), 440.0);
        // A repeated or missing input sample at a block boundary would make a jump far steeper
        // than the tone's own slope (2π × 440 / 16,000 of its amplitude per sample).
        const double steepest = 2.0 * std::numbers::pi * 440.0 / 16'000.0 * 0.5 * 32'768.0;
        for (size_t i = 1; i < settled.size(); ++i)
            QVERIFY2(std::abs(settled[i] - settled[i - 1]) <= steepest * 1.05, qPrintable(QString::number(i)));
        // A sine with amplitude 16,384 has an RMS of 16,384 / √2 ≈ 11,585.
        QVERIFY(std::abs(rms(settled) - 0.5 * 32'768.0 / std::sqrt(2.0)) < 200.0);
    }
};

QTEST_GUILESS_MAIN(AudioConversionTest)
#include "tst_audio_conversion.moc"
