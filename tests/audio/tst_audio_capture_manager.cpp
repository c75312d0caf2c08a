/*
 * Tests the capture manager through the coordinator that owns it, with a fake sound-server backend
 * and a fake clock. The tests cover which microphone is picked from a server snapshot, that start
 * and stop drive the backend once, and that chunks come out in order. They also check that
 * failures and a stream ended by the server are reported, and that audio delivered before a stop
 * is flushed at that stop. Asynchronous results are awaited with TestTasks::run and the QTRY
 * macros.
 */
#include "audio/audio_capture_coordinator.h"
#include "audio/audio_capture_manager.h"
#include "audio/soxr_resampler.h"
#include "audio_test_support.h"
#include "platform/clock/clock.h"
#include "support/fake_clock.h"
#include "support/diagnostic_capture.h"
#include "support/task_runner.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace AudioTestSupport;

namespace {

constexpr auto kSystem = AudioStreamKind::systemAudio;
constexpr auto kMicrophone = AudioStreamKind::microphone;

struct Fixture
{
    std::shared_ptr<FakeAudioCaptureBackend> backend = std::make_shared<FakeAudioCaptureBackend>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    // The backend and clock are declared above so they exist when the coordinator is built; the
    // manager shares ownership of both and takes a resampler factory.
    AudioCaptureCoordinator coordinator{
        std::make_unique<AudioCaptureManager>(backend, clock, SoxrResampler::factory())};
    // The reference is valid only as long as the coordinator, which lives for the whole Fixture.
    AudioCaptureManager &manager = *coordinator.captureManager();

    // 25 ms of both sources at 16 kHz (half a chunk), so each pair ticks at once without the timer.
    void deliverPair(qint16 systemValue, qint16 microphoneValue)
    {
        // 400 samples of 16-bit mono at 16 kHz make 800 bytes per source; the fills below
        // overwrite the silent data in place. On failure, QVERIFY returns only from this helper.
        AudioBlock system = FakeAudioCaptureBackend::silence(kSystem, kTargetFormat, 400);
        AudioBlock microphone = FakeAudioCaptureBackend::silence(kMicrophone, kTargetFormat, 400);
        std::fill_n(reinterpret_cast<qint16 *>(system.data.data()), 400, systemValue);
        std::fill_n(reinterpret_cast<qint16 *>(microphone.data.data()), 400, microphoneValue);
        QVERIFY(backend->deliver(system));
        QVERIFY(backend->deliver(microphone));
    }
};

} // namespace

class AudioCaptureManagerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void microphoneChoice()
    {
        const AudioInputDevice builtIn{"alsa_input.pci", QStringLiteral("Built-in Audio Analog Stereo Microphone")};
        const AudioInputDevice airPods{"bluez_source.airpods", QStringLiteral("Sam's AirPods Pro")};
        const AudioInputDevice usb{"alsa_input.usb", QStringLiteral("USB Audio Interface")};
        const AudioInputDevice line{"alsa_input.line", QStringLiteral("Line In")};
        struct Case
        {
            const char *name;
            AudioServerSnapshot server;
            std::optional<QByteArray> chosen;
        };
        // Each snapshot is the device list followed by the default device name. The cases show
        // keyword devices winning over the default, a default taken even when it is not in the
        // list (the monitor), then the first device, and nothing for an empty server.
        const std::vector<Case> cases{
            {"AirPods after the built-in microphone", {{builtIn, airPods}, "alsa_input.pci"}, airPods.name},
            {"AirPods before it", {{airPods, builtIn}, {}}, airPods.name},
            {"USB first", {{usb, builtIn}, {}}, usb.name},
            {"built-in first", {{builtIn, usb}, {}}, builtIn.name},
            {"no keyword: the default", {{line, {"alsa_input.other", QStringLiteral("Other")}}, "alsa_input.other"},
             QByteArray("alsa_input.other")},
            {"the default is a monitor", {{}, "mic_feed.monitor"}, QByteArray("mic_feed.monitor")},
            {"no keyword, no default: the first", {{line}, {}}, line.name},
            {"nothing at all", {{}, {}}, std::nullopt},
        };
        for (const Case &c : cases) {
            const std::optional<AudioInputDevice> chosen = AudioCaptureManager::selectMicrophoneDevice(c.server);
            // Presence is compared first, so *c.chosen is read only when both sides hold a value.
            QVERIFY2(chosen.has_value() == c.chosen.has_value(), c.name);
            if (chosen)
                QVERIFY2(chosen->name == *c.chosen, c.name);
        }
    }

    void startRecordsTheChosenMicrophoneAndChunksFlowInOrderUntilStop()
    {
        Fixture f;
        f.backend->setSnapshot({{{"alsa_input.usb", QStringLiteral("USB Microphone")}}, {}});
        QSignalSpy chunks(&f.coordinator, &AudioCaptureCoordinating::audioChunkReady);
        QVERIFY(TestTasks::run(f.coordinator.startCapture()).succeeded());
        QVERIFY(f.manager.isCapturing());
        // The lone USB device is chosen even though no default is set.
        QCOMPARE(f.backend->lastRequest().microphoneName, QByteArray("alsa_input.usb"));

        // 20 pairs of 25 ms: 500 ms, ten chunks, each with its own value so the order shows.
        for (int pair = 0; pair < 20; ++pair)
            f.deliverPair(qint16(100 * (pair / 2)), 0);
        QTRY_COMPARE(chunks.count(), 10);
        for (int i = 0; i < 10; ++i) {
            const AudioChunk chunk = chunks.at(i).at(0).value<AudioChunk>();
            // 1,600 bytes are 800 samples, which is 50 ms at 16 kHz.
            QCOMPARE(chunk.data.size(), 1'600);
            QCOMPARE(chunk.timestamp, f.clock->now());
            const std::vector<qint16> samples = samplesOf(chunk.data);
            QCOMPARE(samples.front(), qint16(40 * i));
            QCOMPARE(samples.back(), qint16(40 * i));
        }

        QVERIFY(TestTasks::run(f.coordinator.stopCapture()).succeeded());
        QVERIFY(!f.manager.isCapturing());
        QVERIFY(!f.backend->isStarted());
        // Once the capture is stopped, the fake backend refuses further blocks.
        QVERIFY(!f.backend->deliver(FakeAudioCaptureBackend::silence(kSystem, kTargetFormat, 320)));
    }

    void startTwiceStartsOnceAndStopWhileIdleDoesNothing()
    {
        Fixture f;
        // A stop while idle still succeeds, and the second start must not start the backend again.
        QVERIFY(TestTasks::run(f.manager.stopCapture()).succeeded());
        QVERIFY(TestTasks::run(f.manager.startCapture()).succeeded());
        QVERIFY(TestTasks::run(f.manager.startCapture()).succeeded());
        QCOMPARE(f.backend->startCount(), 1);
    }

    void aFailedStartIsReportedToTheCaller()
    {
        DiagnosticCapture diagnostics;
        Fixture f;
        f.backend->setStartFailure(QStringLiteral("No such entity"));
        const auto outcome = TestTasks::run(f.coordinator.startCapture());
        QVERIFY(outcome.finished);
        QVERIFY(outcome.error<AudioCaptureError>().has_value());
        QCOMPARE(outcome.error<AudioCaptureError>()->description(), QStringLiteral("No such entity"));
        QVERIFY(!f.manager.isCapturing());
        QVERIFY(diagnostics.contains(QStringLiteral("🔴 startCapture error: No such entity")));

        // Clearing the failure shows that a failed start leaves nothing behind that blocks the
        // next one.
        f.backend->setStartFailure({});
        QVERIFY(TestTasks::run(f.coordinator.startCapture()).succeeded());
        QVERIFY(f.manager.isCapturing());
    }

    void aRefusedStopLeavesTheCaptureRunning()
    {
        DiagnosticCapture diagnostics;
        Fixture f;
        QVERIFY(TestTasks::run(f.manager.startCapture()).succeeded());
        f.backend->setStopFailure(QStringLiteral("Bad state"));
        // The stop task itself succeeds; the refusal shows only in the diagnostic and in the
        // manager still capturing.
        QVERIFY(TestTasks::run(f.manager.stopCapture()).succeeded());
        QVERIFY(f.manager.isCapturing());
        QVERIFY(diagnostics.contains(QStringLiteral("🔴 stopCapture error: Bad state")));
    }

    void aStreamTheServerEndsIsReported()
    {
        DiagnosticCapture diagnostics;
        Fixture f;
        QStringList errors;
        connect(&f.coordinator, &AudioCaptureCoordinating::errorOccurred, this,
                [&errors](const AudioCaptureError &error) { errors.append(error.description()); });
        QVERIFY(TestTasks::run(f.coordinator.startCapture()).succeeded());
        // The server ending one stream surfaces through errorOccurred, with the server's message
        // wrapped, and ends the whole capture.
        QVERIFY(f.backend->endStream(kMicrophone, QStringLiteral("Entity killed")));
        QTRY_COMPARE(errors, QStringList{QStringLiteral("The sound server ended the microphone stream: Entity killed")});
        QVERIFY(!f.manager.isCapturing());
        // The backend is stopped later, so this waits rather than checking once.
        QTRY_VERIFY(!f.backend->isStarted());
        QVERIFY(diagnostics.contains(
            QStringLiteral("🔴 Audio capture stopped: The sound server ended the microphone stream: Entity killed")));
    }

    void webRTCModeIsToldOnTheOwnersThread()
    {
        Fixture f;
        QSignalSpy modes(&f.coordinator, &AudioCaptureCoordinating::webRTCMicModeChanged);
        QThread *emittedOn = nullptr;
        connect(&f.coordinator, &AudioCaptureCoordinating::webRTCMicModeChanged, this,
                [&emittedOn] { emittedOn = QThread::currentThread(); });
        QVERIFY(TestTasks::run(f.coordinator.startCapture()).succeeded());
        // Two 48 kHz stereo microphone blocks are delivered, yet only one mode change is
        // signalled, carrying true.
        QVERIFY(f.backend->deliver(FakeAudioCaptureBackend::silence(kMicrophone, kWebRTCFormat, 480)));
        QVERIFY(f.backend->deliver(FakeAudioCaptureBackend::silence(kMicrophone, kWebRTCFormat, 480)));
        QTRY_COMPARE(modes.count(), 1);
        QCOMPARE(modes.at(0).at(0).toBool(), true);
        // The recorded thread must be the test's own, the one that owns the coordinator.
        QCOMPARE(emittedOn, QThread::currentThread());
    }

    // The audio delivered before a stop all goes out by the end of the stop, also when the stop
    // comes before the processing has taken it in (the last words before a meeting's end): the
    // part short of a chunk as a last chunk filled up with silence, never with the next capture.
    void theRestOfOneCaptureGoesOutAtItsStopNeverWithTheNext()
    {
        Fixture f;
        QSignalSpy chunks(&f.coordinator, &AudioCaptureCoordinating::audioChunkReady);
        QVERIFY(TestTasks::run(f.coordinator.startCapture()).succeeded());
        for (int pair = 0; pair < 3; ++pair)
            f.deliverPair(1'000, 1'000); // 2,400 bytes: one chunk and 800 bytes left over
        QVERIFY(TestTasks::run(f.coordinator.stopCapture()).succeeded());
        // The stop emits the leftover at once, without a timer. Mixing 1,000 with 1,000 at weights
        // 0.4 and 0.6 gives 1,000.
        QCOMPARE(chunks.count(), 2);
        QCOMPARE(samplesOf(chunks.at(0).at(0).value<AudioChunk>().data), std::vector<qint16>(800, 1'000));
        // The 400 leftover samples are padded with 400 zeros to make a full 800-sample chunk.
        std::vector<qint16> last(400, 1'000);
        last.resize(800, 0);
        QCOMPARE(samplesOf(chunks.at(1).at(0).value<AudioChunk>().data), last);

        // After a restart, two pairs make exactly one 800-sample chunk of 2,000, so nothing of the
        // first capture's rest was held back to join it.
        QVERIFY(TestTasks::run(f.coordinator.startCapture()).succeeded());
        for (int pair = 0; pair < 2; ++pair)
            f.deliverPair(2'000, 2'000);
        QTRY_COMPARE(chunks.count(), 3);
        QCOMPARE(samplesOf(chunks.at(2).at(0).value<AudioChunk>().data), std::vector<qint16>(800, 2'000));
    }
};

// The test runs under a QCoreApplication with no GUI, since these tests need only an event loop.
QTEST_GUILESS_MAIN(AudioCaptureManagerTest)
#include "tst_audio_capture_manager.moc"
