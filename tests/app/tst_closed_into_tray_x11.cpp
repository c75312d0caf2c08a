// The main window closed into the tray by the window manager's own close, and shown again from
// the tray's "Open Verbalo", on the real X server with openbox and an XEmbed tray: while it is
// in the tray the home page's refresh and clock and an open preparation page's poll stand still;
// shown again, each starts afresh with a new load, as do the Meetings page and an open meeting's
// page (what the backend finished meanwhile shows). The capture permissions are asked for once.
#include "app/main_window.h"
#include "app/tray_icon.h"
#include "audio/audio_permission_manager.h"
#include "home/home_test_support.h"
#include "home/home_view.h"
#include "home/home_view_model.h"
#include "meetings/meeting_card.h"
#include "meetings/meetings_list_view.h"
#include "prep/meeting_prep_view.h"
#include "prep/meeting_prep_view_model.h"
#include "prep/prep_samples.h"
#include "support/app_fixture.h"
#include "support/xembed_tray.h"
#include "ui/markdown_view.h"
#include "windows/x11_desktop.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <functional>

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

// The titles of the meeting cards on screen, top first.
QStringList shownMeetings(const QWidget &window)
{
    QStringList titles;
    for (const MeetingCard *card : window.findChildren<MeetingCard *>()) {
        if (card->isVisible())
            titles.append(card->meeting().meetingTitle);
    }
    return titles;
}

// Into the tray by the window manager's close, and back by the tray's "Open Verbalo", with
// `meanwhile` done while the window is in the tray.
void roundTripThroughTheTray(QWidget &window, TrayIcon &tray, const std::function<void()> &meanwhile)
{
    closeByWindowManager(xcb_window_t(window.winId()));
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), kServerWait);
    QTRY_VERIFY_WITH_TIMEOUT(!isViewable(xcb_window_t(window.winId())), kServerWait);
    meanwhile();
    QAction *open = tray.menu().actions().at(0);
    QCOMPARE(open->text(), QStringLiteral("Open Verbalo"));
    open->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY_WITH_TIMEOUT(isViewable(xcb_window_t(window.winId())), kServerWait);
}

} // namespace

class ClosedIntoTrayX11Test : public QObject
{
    Q_OBJECT

    // A user who has registered and seen the tutorial, and a tray on the desktop to close the window
    // into.
    static bool prepare(AppFixture &app, QProcess &trayer)
    {
        app.onboardingState.setHasCompletedRegistration(true);
        app.onboardingState.setHasCompletedTutorial(true);
        return startXEmbedTray(trayer);
    }

    // A start with a kept session, its icon in the tray: "Checking authentication...", then the home
    // page.
    static void startSignedIn(AppFixture &app, MainWindow &window, const TrayIcon &tray)
    {
        QVERIFY(tray.isShown());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(app.restoreSession(AppFixture::user(), AppFixture::company()));
        QTRY_VERIFY_WITH_TIMEOUT(visibleChild(&window, QStringLiteral("HomeView")), kServerWait);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "runs on an X server with openbox");
        Q_INIT_RESOURCE(app_images);
    }

    void pagesStandStillInTheTrayAndStartAfreshFromIt()
    {
        QProcess trayer;
        AppFixture app;
        QVERIFY(prepare(app, trayer));
        QJsonObject event = HomeTestData::eventJson(kEventId, app.clock.now(), 30);
        event.insert(QStringLiteral("is_external_meeting"), true);
        HomeTestData::replyWith(app.backend, true, QJsonArray{event}, QJsonArray());
        const QString prepPath = QStringLiteral("/meeting-prep/") + kEventId;
        app.backend.setReply("GET", prepPath, FakeReply::json(200, toJsonValue(PrepSamples::prep(true))));
        QSignalSpy permissionChecks(app.context().permissionManager, &AudioPermissionManager::permissionsChanged);

        MainWindow window(app.context());
        TrayIcon tray(window);
        startSignedIn(app, window, tray);
        if (QTest::currentTestFailed())
            return;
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

    // The Meetings page, back from the tray, loads its list again: a meeting the backend finished
    // while the window was in the tray is there. An open meeting's page whose notes were still
    // being written loads again too and shows them.
    void theMeetingsPagesLoadAgainFromTheTray()
    {
        QProcess trayer;
        AppFixture app;
        QVERIFY(prepare(app, trayer));
        const QJsonObject earlier = HomeTestData::meetingJson(2, app.clock.now());
        HomeTestData::replyWith(app.backend, true, QJsonArray(), QJsonArray{earlier});
        const QString detailPath = QStringLiteral("/meeting/") + earlier.value(QStringLiteral("id")).toString();
        app.backend.setReply("GET", detailPath, FakeReply::json(200, earlier));

        MainWindow window(app.context());
        TrayIcon tray(window);
        startSignedIn(app, window, tray);
        if (QTest::currentTestFailed())
            return;
        app.router.selectTab(MainLayoutTab::meetings);
        QTRY_COMPARE_WITH_TIMEOUT(shownMeetings(window), QStringList{QStringLiteral("Meeting 2")}, kServerWait);
        auto *list = window.findChild<MeetingsListView *>();
        QTRY_VERIFY_WITH_TIMEOUT(!list->viewModel()->isLoading(), kServerWait);
        const int listLoads = requestsTo(app.backend, HomeTestData::kMeetings);

        // The backend finishes a meeting while the window is in the tray.
        roundTripThroughTheTray(window, tray, [&] {
            const QJsonObject processed = HomeTestData::meetingJson(1, app.clock.now());
            HomeTestData::replyWith(app.backend, true, QJsonArray(), QJsonArray{processed, earlier});
        });
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(window.findChild<MeetingsListView *>(), list);
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo(app.backend, HomeTestData::kMeetings), listLoads + 1, kServerWait);
        QTRY_COMPARE_WITH_TIMEOUT(shownMeetings(window),
                                  (QStringList{QStringLiteral("Meeting 1"), QStringLiteral("Meeting 2")}), kServerWait);

        // The earlier meeting's page, its notes not written yet.
        MeetingCard *card = nullptr;
        for (MeetingCard *shown : window.findChildren<MeetingCard *>())
            card = shown->meeting().meetingTitle == QLatin1String("Meeting 2") ? shown : card;
        QVERIFY(card);
        QTest::mouseClick(card, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(visibleChild(&window, QStringLiteral("notesTab")), kServerWait);
        QVERIFY(!visibleChild(&window, QStringLiteral("notes")));
        QCOMPARE(requestsTo(app.backend, detailPath), 1);

        // The notes are written while the window is in the tray.
        const QString notes = QStringLiteral("Agreed on a pilot with the sales team.");
        roundTripThroughTheTray(window, tray, [&] {
            QJsonObject written = earlier;
            written.insert(QStringLiteral("meeting_notes"), notes);
            app.backend.setReply("GET", detailPath, FakeReply::json(200, written));
        });
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo(app.backend, detailPath), 2, kServerWait);
        QTRY_VERIFY_WITH_TIMEOUT(visibleChild(&window, QStringLiteral("notes")), kServerWait);
        QCOMPARE(qobject_cast<MarkdownView *>(visibleChild(&window, QStringLiteral("notes")))->toPlainText().trimmed(),
                 notes);

        trayer.terminate();
        trayer.waitForFinished(3000);
    }
};

QTEST_MAIN(ClosedIntoTrayX11Test)
#include "tst_closed_into_tray_x11.moc"
