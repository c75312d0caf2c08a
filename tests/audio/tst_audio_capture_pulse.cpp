// Capture from the real sound server that scripts/test-services.sh starts: a null sink stands for
// the speakers (its monitor is the system audio) and another for the microphone feed (its monitor
// is the default source). Sounds are made with sox and espeak-ng and played with paplay.
#include "audio/audio_capture_coordinator.h"
#include "audio/audio_capture_manager.h"
#include "audio_test_support.h"
#include "support/task_runner.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace AudioTestSupport;

namespace {

// Returns an empty string when the variable is unset, which initTestCase turns into a failure with
// a hint.
QString sinkFromEnvironment(const char *variable)
{
    return qEnvironmentVariable(variable);
}

// True only if the program started, finished within 30 s, did not crash and exited with 0; a
// missing program or a timeout also gives false.
bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(30'000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Plays a file into a sink; the returned process ends when the sink has consumed it.
std::unique_ptr<QProcess> play(const QString &sink, const QString &file)
{
    // Returns as soon as paplay has started, without waiting for it to finish, so a test can play
    // on both sinks at once and wait for each later with drain.
    auto process = std::make_unique<QProcess>();
    process->start(QStringLiteral("paplay"), {QStringLiteral("--device=") + sink, file});
    process->waitForStarted();
    return process;
}

// A coordinator plus every chunk it has emitted, kept in emission order.
struct Capture
{
    AudioCaptureCoordinator coordinator;
    QList<AudioChunk> chunks;

    Capture()
    {
        // Connected in the constructor, before startCapture, so no chunk emitted after the start
        // is missed.
        QObject::connect(&coordinator, &AudioCaptureCoordinating::audioChunkReady, &coordinator,
                         [this](const AudioChunk &chunk) { chunks.append(chunk); });
    }

    // Concatenates the bytes of all chunks in arrival order into one stream, whatever their
    // source.
    QByteArray audio() const
    {
        QByteArray all;
        for (const AudioChunk &chunk : chunks)
            all.append(chunk.data);
        return all;
    }

    // Chunks holding sound (not the silence of an idle sink).
    QList<AudioChunk> loud() const
    {
        QList<AudioChunk> result;
        for (const AudioChunk &chunk : chunks) {
            // RMS of the chunk's 16-bit samples; 300 on the ±32,768 scale separates played sound
            // from an idle sink.
            if (rms(samplesOf(chunk.data)) > 300.0)
                result.append(chunk);
        }
        return result;
    }

    int count(const QList<AudioChunk> &list, AudioSource source) const
    {
        // Counts the chunks in list whose source equals source; loud() supplies the list so that
        // silence does not count.
        return int(std::count_if(list.begin(), list.end(), [source](const AudioChunk &c) { return c.source == source; }));
    }
};

} // namespace

class AudioCapturePulseTest : public QObject
{
    Q_OBJECT

private:
    // Holds the generated WAV files for the whole test case; the files go away with the directory.
    QTemporaryDir m_files;
    QString m_speaker;
    QString m_microphoneFeed;

    QString file(const char *name) const { return m_files.filePath(QLatin1String(name)); }

    // Waits until the player has finished and the capture has emitted what followed it.
    static bool drain(QProcess &player, Capture &capture)
    {
        if (player.state() != QProcess::NotRunning && !player.waitForFinished(30'000))
            return false;
        if (player.exitStatus() != QProcess::NormalExit || player.exitCode() != 0) {
            qWarning() << "paplay:" << player.readAllStandardError();
            return false;
        }
        // Six chunks of 1,600 bytes are 6 × 800 samples = 300 ms at 16 kHz, so by then the capture
        // has passed the 0.3 s of silence after a tone.
        const qsizetype seen = capture.chunks.size();
        return QTest::qWaitFor([&] { return capture.chunks.size() >= seen + 6; }, 5'000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Sink names come from the environment set by the start script; the monitor of each sink
        // is what the capture reads.
        m_speaker = sinkFromEnvironment("VERBALO_TEST_SPEAKER_SINK");
        m_microphoneFeed = sinkFromEnvironment("VERBALO_TEST_MICROPHONE_SINK");
        QVERIFY2(!m_speaker.isEmpty() && !m_microphoneFeed.isEmpty(),
                 "run through scripts/test-services.sh, which starts the sound server");
        QVERIFY(m_files.isValid());
        // A 3 s, 440 Hz sine at half amplitude, 44.1 kHz stereo, padded with 0.3 s of silence on
        // both sides, so the capture has to resample and downmix it.
        QVERIFY(run(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                                            QStringLiteral("-c"), QStringLiteral("2"), file("tone.wav"),
                                            QStringLiteral("synth"), QStringLiteral("3"), QStringLiteral("sine"),
                                            QStringLiteral("440"), QStringLiteral("vol"), QStringLiteral("0.5"),
                                            QStringLiteral("pad"), QStringLiteral("0.3"), QStringLiteral("0.3")}));
        QVERIFY(run(QStringLiteral("espeak-ng"),
                    {QStringLiteral("-w"), file("speech.wav"),
                     QStringLiteral("Good morning. This is the microphone. Let us talk about the renewal of the contract.")}));
        // A second voice variant, so the two speech files differ when played together.
        QVERIFY(run(QStringLiteral("espeak-ng"),
                    {QStringLiteral("-v"), QStringLiteral("en+f3"), QStringLiteral("-w"), file("others.wav"),
                     QStringLiteral("Hello from the other side of the call. We would like a discount on the licences.")}));
    }

    void aToneOnTheSpeakersComesOutAsSystemAudioAt16kHz()
    {
        Capture capture;
        // Capture must be running before paplay starts, or the start of the tone would be lost.
        QVERIFY(TestTasks::run(capture.coordinator.startCapture()).succeeded());
        std::unique_ptr<QProcess> player = play(m_speaker, file("tone.wav"));
        QVERIFY(drain(*player, capture));
        QVERIFY(TestTasks::run(capture.coordinator.stopCapture()).succeeded());

        for (const AudioChunk &chunk : capture.chunks)
            QCOMPARE(chunk.data.size(), 1'600);
        const QList<AudioChunk> loud = capture.loud();
        // The 3 s tone spans 60 chunks; at least 50 loud ones leaves room for the chunks at its
        // edges.
        QVERIFY2(loud.size() >= 50, qPrintable(QString::number(loud.size())));
        QCOMPARE(capture.count(loud, AudioSource::systemAudio), int(loud.size()));
        QByteArray toneAudio;
        // Chunks 5 to 44 skip the onset and give 40 × 800 = 32,000 samples of steady tone.
        for (const AudioChunk &chunk : loud.mid(5, 40))
            toneAudio.append(chunk.data);
        QCOMPARE(dominantFrequency(samplesOf(toneAudio)), 440.0);

        // 3 s of tone between silences: 48,000 samples, none lost or repeated.
        const std::vector<qint16> all = samplesOf(capture.audio());
        // A tone at half amplitude peaks near 16,384, so 3,000 finds its first and last samples
        // and ignores the silence around it.
        const auto isLoud = [](qint16 s) { return std::abs(s) > 3'000; };
        const auto first = std::find_if(all.begin(), all.end(), isLoud);
        const auto last = std::find_if(all.rbegin(), all.rend(), isLoud);
        QVERIFY(first != all.end());
        // last.base() points one past the last loud sample, so the distance counts both ends: 3 s
        // × 16,000 = 48,000 samples.
        const qsizetype toneSamples = qsizetype(std::distance(first, last.base()));
        // 480 samples is 30 ms at 16 kHz, or 1 % of the tone.
        QVERIFY2(std::abs(toneSamples - 48'000) <= 480, qPrintable(QString::number(toneSamples)));
    }

    void speechIntoTheMicrophoneIsAttributedToTheMicrophone()
    {
        Capture capture;
        QVERIFY(TestTasks::run(capture.coordinator.startCapture()).succeeded());
        // The monitor of the microphone feed sink is the default source, so this sound reaches the
        // capture as microphone input only.
        std::unique_ptr<QProcess> player = play(m_microphoneFeed, file("speech.wav"));
        QVERIFY(drain(*player, capture));
        QVERIFY(TestTasks::run(capture.coordinator.stopCapture()).succeeded());

        const QList<AudioChunk> loud = capture.loud();
        QVERIFY2(loud.size() >= 20, qPrintable(QString::number(loud.size())));
        // Every loud chunk must be credited to the microphone; none to system audio or to the mix.
        QCOMPARE(capture.count(loud, AudioSource::microphone), int(loud.size()));
    }

    void speechOnBothSidesComesOutMixedInOrder()
    {
        Capture capture;
        QVERIFY(TestTasks::run(capture.coordinator.startCapture()).succeeded());
        std::unique_ptr<QProcess> others = play(m_speaker, file("others.wav"));
        std::unique_ptr<QProcess> speech = play(m_microphoneFeed, file("speech.wav"));
        // Each drain checks that its player exited with 0 and waits for six more chunks, so audio
        // after both sounds is captured before stopping.
        QVERIFY(drain(*speech, capture));
        QVERIFY(drain(*others, capture));
        QVERIFY(TestTasks::run(capture.coordinator.stopCapture()).succeeded());

        for (const AudioChunk &chunk : capture.chunks)
            QCOMPARE(chunk.data.size(), 1'600);
        // Timestamps never go backwards across the merged stream of both sides.
        for (qsizetype i = 1; i < capture.chunks.size(); ++i)
            QVERIFY(capture.chunks[i - 1].timestamp <= capture.chunks[i].timestamp);
        const QList<AudioChunk> loud = capture.loud();
        // At least 10 loud mixed chunks, 0.5 s, where both sides were heard at the same time.
        QVERIFY2(capture.count(loud, AudioSource::mixed) >= 10,
                 qPrintable(QString::number(capture.count(loud, AudioSource::mixed))));
    }
};

QTEST_GUILESS_MAIN(AudioCapturePulseTest)
#include "tst_audio_capture_pulse.moc"
