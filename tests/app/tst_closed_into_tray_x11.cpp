// The main window closed into the tray by the window manager's own close, and shown again from
// the tray's "Open Verbalo", on the real X server with openbox and an XEmbed tray: while it is
// in the tray the home page's refresh and clock and an open preparation page's poll stand still;
// shown again, each starts afresh with a new load. The capture permissions are asked for once.
#include "app/main_window.h"
#include "app/tray_icon.h"
#include "audio/audio_permission_manager.h"
#include "home/home_test_support.h"
#include "home/home_view.h"
#include "home/home_view_model.h"
#include "prep/meeting_prep_view.h"
#include "prep/meeting_prep_view_model.h"
#include "prep/prep_samples.h"
#include "support/app_fixture.h"
#include "support/xembed_tray.h"
#include "windows/x11_desktop.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

using namespace X11Desktop;
using namespace std::chrono_literals;

namespace {

constexpr int kServerWait = 10000;
const QString kEventId = QStringLiteral("evt-1");

// The timers running with that interval.
int activeTimers(const FakeTimerSource &timers, std::chrono::milliseconds interval)
{
    int count = 0;
    for (int index = 0; index < timers.count(); ++index) {
        const FakeTimer *timer = timers.timer(index);
        count += timer && timer->isActive() && timer->interval() == interval ? 1 : 0;
    }
    return count;
}

int requestsTo(const FakeBackend &backend, const QString &path)
{
    int count = 0;
    for (const RecordedRequest &request : backend.requests())
        count += request.path == path ? 1 : 0;
    return count;
}

} // namespace

class ClosedIntoTrayX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "runs on an X server with openbox");
        Q_INIT_RESOURCE(app_images);
    }

    void pagesStandStillInTheTrayAndStartAfreshFromIt()
    {
        QProcess trayer;
        QVERIFY(startXEmbedTray(trayer));
        AppFixture app;
        app.onboardingState.setHasCompletedRegistration(true);
        app.onboardingState.setHasCompletedTutorial(true);
        QJsonObject event = HomeTestData::eventJson(kEventId, app.clock.now(), 30);
        event.insert(QStringLiteral("is_external_meeting"), true);
        HomeTestData::replyWith(app.backend, true, QJsonArray{event}, QJsonArray());
        const QString prepPath = QStringLiteral("/meeting-prep/") + kEventId;
        app.backend.setReply("GET", prepPath, FakeReply::json(200, toJsonValue(PrepSamples::prep(true))));
        QSignalSpy permissionChecks(app.context().permissionManager, &AudioPermissionManager::permissionsChanged);

        // A start with a kept session: "Checking authentication...", then the home page.
        MainWindow window(app.context());
        TrayIcon tray(window);
        QVERIFY(tray.isShown());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(app.restoreSession(AppFixture::user(), AppFixture::company()));
        QTRY_VERIFY_WITH_TIMEOUT(visibleChild(&window, QStringLiteral("HomeView")), kServerWait);
        auto *home = qobject_cast<HomeView *>(visibleChild(&window, QStringLiteral("HomeView")));
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo(app.backend, HomeTestData::kEvents), 1, kServerWait);
        QTRY_VERIFY_WITH_TIMEOUT(visibleChild(&window, QStringLiteral("Prep")), kServerWait);
        QVERIFY(home->viewModel()->isRefreshTimerRunning());
        // The home screen's refresh and clock among them, and detection's.
        const int shownTimers = activeTimers(app.timers, 60s);
        QVERIFY(shownTimers >= 2);
        QTRY_COMPARE_WITH_TIMEOUT(permissionChecks.size(), 1, kServerWait);

        // Into the tray: the refresh and the clock stand still.
        closeByWindowManager(xcb_window_t(window.winId()));
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), kServerWait);
        QTRY_VERIFY_WITH_TIMEOUT(!isViewable(xcb_window_t(window.winId())), kServerWait);
        QVERIFY(!home->viewModel()->isRefreshTimerRunning());
        QCOMPARE(activeTimers(app.timers, 60s), 0);
        app.timers.fireActive(60s);
        QVERIFY(windowManagerRoundTrip());
        QCOMPARE(requestsTo(app.backend, HomeTestData::kEvents), 1);

        // Back from the tray: a fresh load, the refresh and the clock run again, and the capture
        // permissions are asked for again, as each time the main layout comes on screen.
        const QList<QAction *> actions = tray.menu().actions();
        QCOMPARE(actions.at(0)->text(), QStringLiteral("Open Verbalo"));
        actions.at(0)->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY_WITH_TIMEOUT(isViewable(xcb_window_t(window.winId())), kServerWait);
        QCOMPARE(visibleChild(&window, QStringLiteral("HomeView")), home);
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo(app.backend, HomeTestData::kEvents), 2, kServerWait);
        QVERIFY(home->viewModel()->isRefreshTimerRunning());
        QCOMPARE(activeTimers(app.timers, 60s), shownTimers);
        app.timers.fireActive(60s);
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo(app.backend, HomeTestData::kEvents), 3, kServerWait);
        QTRY_COMPARE_WITH_TIMEOUT(permissionChecks.size(), 2, kServerWait);

        // A preparation page still being made polls every 5 seconds while it is shown.
        QTest::mouseClick(qobject_cast<QAbstractButton *>(visibleChild(&window, QStringLiteral("Prep"))),
                          Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(visibleChild(&window, QStringLiteral("MeetingPrepView")), kServerWait);
        auto *prep = qobject_cast<MeetingPrepView *>(visibleChild(&window, QStringLiteral("MeetingPrepView")));
        QTRY_VERIFY_WITH_TIMEOUT(prep->viewModel()->isPolling(), kServerWait);
        QCOMPARE(requestsTo(app.backend, prepPath), 1);
        app.timers.fireActive(MeetingPrepViewModel::kPollingInterval);
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo(app.backend, prepPath), 2, kServerWait);
        QTRY_VERIFY_WITH_TIMEOUT(prep->viewModel()->isPolling(), kServerWait);

        // Into the tray: the poll stands still.
        closeByWindowManager(xcb_window_t(window.winId()));
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), kServerWait);
        QTRY_VERIFY_WITH_TIMEOUT(!isViewable(xcb_window_t(window.winId())), kServerWait);
        QVERIFY(!prep->viewModel()->isPolling());
        app.timers.fireActive(MeetingPrepViewModel::kPollingInterval);
        QVERIFY(windowManagerRoundTrip());
        QCOMPARE(requestsTo(app.backend, prepPath), 2);

        // Back from the tray: the page loads afresh and polls again.
        actions.at(0)->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY_WITH_TIMEOUT(isViewable(xcb_window_t(window.winId())), kServerWait);
        QCOMPARE(visibleChild(&window, QStringLiteral("MeetingPrepView")), prep);
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo(app.backend, prepPath), 3, kServerWait);
        QTRY_VERIFY_WITH_TIMEOUT(prep->viewModel()->isPolling(), kServerWait);
        QCOMPARE(prep->viewModel()->viewState().kind, MeetingPrepViewModel::ViewState::Kind::creating);
        QTRY_COMPARE_WITH_TIMEOUT(permissionChecks.size(), 3, kServerWait);

        trayer.terminate();
        trayer.waitForFinished(3000);
    }
};

QTEST_MAIN(ClosedIntoTrayX11Test)
#include "tst_closed_into_tray_x11.moc"
