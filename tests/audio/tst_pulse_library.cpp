// libpulse is loaded by the first capture: a library that is missing, or that is not libpulse,
// fails that capture with a clear error, and the next capture tries again.
#include "audio/audio_capture_manager.h"
#include "audio/soxr_resampler.h"
#include "platform/audio/pulse_audio_capture_backend.h"
#include "platform/clock/clock.h"
#include "support/diagnostic_capture.h"
#include "support/task_runner.h"

#include <QTest>

using namespace std::chrono_literals;

// Each row runs two captures on one manager. Both must fail with the same description, log the
// same diagnostic line and leave nothing capturing, so a failed load must not leave a half-started
// capture behind.
class PulseLibraryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The first row names a file that cannot be opened. The second names libc, which opens but
    // lacks a libpulse symbol, so the reason shown is the loader's undefined-symbol text instead.
    void aLibraryThatCannotServeFailsTheCapture_data()
    {
        QTest::addColumn<QByteArray>("library");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QByteArray("libverbalo-no-such-pulse.so.0")
                                 << QStringLiteral("libverbalo-no-such-pulse.so.0: cannot open shared object file");
        QTest::newRow("not libpulse") << QByteArray("libc.so.6")
                                      << QStringLiteral("undefined symbol: pa_channel_map_init_extend");
    }

    void aLibraryThatCannotServeFailsTheCapture()
    {
        QFETCH(QByteArray, library);
        QFETCH(QString, reason);
        DiagnosticCapture diagnostics;
        // The library name goes in as the backend's third argument. The two durations before it
        // play no part in the checks below.
        AudioCaptureManager manager(std::make_shared<PulseAudioCaptureBackend>(5s, 20ms, library),
                                    std::make_shared<SystemClock>(), SoxrResampler::factory());
        for (int attempt = 0; attempt < 2; ++attempt) {
            const auto outcome = TestTasks::run(manager.startCapture());
            QVERIFY(outcome.finished);
            const std::optional<AudioCaptureError> error = outcome.error<AudioCaptureError>();
            QVERIFY(error.has_value());
            const QString description = error->description();
            // The description is checked by a fixed prefix plus a substring rather than in full.
            // The tail after "cannot be loaded: " is the loader's own message, and only the reason
            // within it is pinned.
            QVERIFY2(description.startsWith(QStringLiteral("The sound server's library ") + QString::fromUtf8(library)
                                            + QStringLiteral(" cannot be loaded: "))
                         && description.contains(reason),
                     qPrintable(description));
            // The error must reach the diagnostic log with exactly the description the task
            // returned.
            QVERIFY(diagnostics.contains(QStringLiteral("🔴 startCapture error: ") + description));
            QVERIFY(!manager.isCapturing());
        }
    }
};

QTEST_GUILESS_MAIN(PulseLibraryTest)
#include "tst_pulse_library.moc"
