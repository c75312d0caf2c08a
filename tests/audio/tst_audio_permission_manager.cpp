/*
 * Tests AudioPermissionManager against fake permission answers and a fake delay, and
 * LinuxCapturePermissions against a fake audio server. requestPermissions is run as a coroutine,
 * and the test then checks the status, the per-permission flags, how often each permission was
 * requested, which delays were asked for, and the diagnostic lines logged. The fake's display
 * counts are consumed one per check, so a sequence such as {0, 1} shows whether the manager looked
 * a second time and whether it waited 500 ms before doing so. The Linux tests show that microphone
 * access depends on the server snapshot and that screen access fails with code 1 without a display
 * connection.
 */
#include "audio/audio_permission_manager.h"
#include "support/fake_audio_capture_backend.h"
#include "support/fake_delay.h"
#include "support/fake_capture_permissions.h"
#include "platform/permissions/linux_capture_permissions.h"
#include "support/diagnostic_capture.h"
#include "support/task_runner.h"
#include "ui/desktop_displays.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The manager holds references to the two fakes, which are declared and constructed before it.
struct Fixture
{
    FakeCapturePermissions permissions;
    FakeDelay delay;
    AudioPermissionManager manager{permissions, delay};
};

// The exact lines logged when both permissions are granted.
const QStringList kAllGranted{
    QStringLiteral("📱 Permission check results (non-blocking):"),
    QStringLiteral("  ✓ Microphone: ✅ Granted"),
    QStringLiteral("  ✓ Screen Capture: ✅ Granted"),
};

} // namespace

class AudioPermissionManagerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bothAlreadyAllowed()
    {
        DiagnosticCapture diagnostics;
        Fixture f;
        // The status is checking until a request has completed.
        QCOMPARE(f.manager.status(), AudioPermissionManager::PermissionStatus::checking);
        QSignalSpy changed(&f.manager, &AudioPermissionManager::permissionsChanged);
        QVERIFY(TestTasks::run(f.manager.requestPermissions()).succeeded());
        QCOMPARE(f.manager.status(), AudioPermissionManager::PermissionStatus::granted);
        QVERIFY(f.manager.hasMicrophonePermission());
        QVERIFY(f.manager.hasScreenCapturePermission());
        // One completed request emits permissionsChanged exactly once.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.permissions.microphoneRequests, 0);
        QCOMPARE(f.permissions.screenRequests, 0);
        QVERIFY(f.delay.requested().isEmpty());
        QCOMPARE(diagnostics.lines(), kAllGranted);
    }

    void microphoneOutcomes()
    {
        struct Case
        {
            MicrophoneAuthorization status;
            bool answer;
            bool granted;
            int requests;
        };
        // Denied and restricted are final: no request is made and the prepared answer is ignored.
        // notDetermined triggers one request whose answer decides.
        for (const Case &c : {Case{MicrophoneAuthorization::denied, true, false, 0},
                              Case{MicrophoneAuthorization::restricted, true, false, 0},
                              Case{MicrophoneAuthorization::notDetermined, true, true, 1},
                              Case{MicrophoneAuthorization::notDetermined, false, false, 1}}) {
            DiagnosticCapture diagnostics;
            Fixture f;
            f.permissions.microphoneStatus = c.status;
            f.permissions.microphoneAnswer = c.answer;
            QVERIFY(TestTasks::run(f.manager.requestPermissions()).succeeded());
            QCOMPARE(f.manager.hasMicrophonePermission(), c.granted);
            QCOMPARE(f.permissions.microphoneRequests, c.requests);
            QCOMPARE(f.manager.status(), c.granted ? AudioPermissionManager::PermissionStatus::granted
                                                   : AudioPermissionManager::PermissionStatus::denied);
            // The denied line and the warning about missing permissions appear only when the
            // microphone was not granted.
            QCOMPARE(diagnostics.contains(QStringLiteral("  ✓ Microphone: ❌ Denied")), !c.granted);
            QCOMPARE(diagnostics.contains(
                         QStringLiteral("⚠️  Some permissions are missing but user can still use the app")),
                     !c.granted);
        }
    }

    void screenRecordingAskedOnceThenLookedAtAgainAfterHalfASecond()
    {
        Fixture f;
        f.permissions.preflight = false;
        f.permissions.displayCounts = {0, 1};
        // The task is not run to completion here, so the test can watch it wait on the delay.
        QCoro::Task<void> task = f.manager.requestPermissions();
        // Spins the event loop until the manager has asked for a single 500 ms wait after its
        // screen request.
        QTRY_COMPARE(f.delay.requested(), (QList<std::chrono::milliseconds>{500ms}));
        QCOMPARE(f.permissions.screenRequests, 1);
        QCOMPARE(f.manager.status(), AudioPermissionManager::PermissionStatus::checking);
        // Ending the delay lets the manager check again; the second display count is 1, so screen
        // capture is granted.
        f.delay.elapse();
        QVERIFY(TestTasks::run(std::move(task)).succeeded());
        QCOMPARE(f.permissions.displayChecks, 2);
        QVERIFY(f.manager.hasScreenCapturePermission());
    }

    void preflightTrueLooksAgainAtOnce()
    {
        Fixture f;
        // With preflight not set false, the manager checks a second time at once, with no request
        // and no delay; both counts are 0, so the result is denied.
        f.permissions.displayCounts = {0, 0};
        QVERIFY(TestTasks::run(f.manager.requestPermissions()).succeeded());
        QCOMPARE(f.permissions.displayChecks, 2);
        QCOMPARE(f.permissions.screenRequests, 0);
        QVERIFY(f.delay.requested().isEmpty());
        QVERIFY(!f.manager.hasScreenCapturePermission());
        QCOMPARE(f.manager.status(), AudioPermissionManager::PermissionStatus::denied);
    }

    void failedLookAtTheScreensCountsAsNotAllowed()
    {
        DiagnosticCapture diagnostics;
        Fixture f;
        // A failed display check still lets requestPermissions succeed; screen capture is treated
        // as not allowed, and the error's message, code and domain are logged.
        f.permissions.displayError = ShareableContentError(QStringLiteral("There is no connection to a display."), 1,
                                                            QStringLiteral("Verbalo.Display"));
        QVERIFY(TestTasks::run(f.manager.requestPermissions()).succeeded());
        QVERIFY(!f.manager.hasScreenCapturePermission());
        QVERIFY(diagnostics.contains(
            QStringLiteral("Screen capture permission check failed: There is no connection to a display.")));
        QVERIFY(diagnostics.contains(QStringLiteral("Error code: 1, domain: Verbalo.Display")));
    }

    void linuxMicrophoneNeedsAnAnsweringServerWithASource()
    {
        struct Case
        {
            const char *name;
            QString failure;
            AudioServerSnapshot server;
            MicrophoneAuthorization expected;
        };
        // Authorized when the server lists a source or names a default one; denied when it has
        // neither or cannot be reached.
        const std::vector<Case> cases{
            {"a microphone", {}, {{{"alsa_input.usb", QStringLiteral("USB Microphone")}}, "alsa_input.usb"},
             MicrophoneAuthorization::authorized},
            {"only a default source", {}, {{}, "mic_feed.monitor"}, MicrophoneAuthorization::authorized},
            {"no source", {}, {{}, {}}, MicrophoneAuthorization::denied},
            {"no server", QStringLiteral("Connection refused"), {}, MicrophoneAuthorization::denied},
        };
        for (const Case &c : cases) {
            auto server = std::make_shared<FakeAudioCaptureBackend>();
            server->setSnapshot(c.server);
            server->setServerFailure(c.failure);
            LinuxCapturePermissions permissions(server, &DesktopDisplays::screenCount);
            DiagnosticCapture diagnostics;
            const auto outcome = TestTasks::run(permissions.microphoneAuthorizationStatus());
            QVERIFY2(outcome.succeeded(), c.name);
            QVERIFY2(*outcome.value == c.expected, c.name);
            const QString why = QStringLiteral("🔴 microphoneAuthorizationStatus error: ") + c.failure;
            // The error line is logged only when the server failed, and then with its failure
            // text.
            QVERIFY2(diagnostics.contains(why) == !c.failure.isEmpty(), c.name);
        }
    }

    void linuxScreenRecordingNeedsADisplay()
    {
        // A test without a GUI application has no display connection.
        LinuxCapturePermissions permissions(std::make_shared<FakeAudioCaptureBackend>(), &DesktopDisplays::screenCount);
        // Under QTEST_GUILESS_MAIN there is no display connection, so the count fails with
        // ShareableContentError code 1.
        const auto outcome = TestTasks::run(permissions.shareableDisplayCount());
        QVERIFY(outcome.error<ShareableContentError>().has_value());
        QCOMPARE(outcome.error<ShareableContentError>()->code(), 1);
    }
};

QTEST_GUILESS_MAIN(AudioPermissionManagerTest)
#include "tst_audio_permission_manager.moc"
