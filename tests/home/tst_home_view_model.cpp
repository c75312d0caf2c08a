// The home view model against the fake backend: what a load writes, in which order loads run,
// what meeting detection receives, the refresh timer and the visible parts of the lists.
#include "home_test_support.h"
#include "support/diagnostic_capture.h"
#include "support/fake_clock.h"
#include "support/fake_timer_source.h"

#include <QNetworkAccessManager>
#include <QtTest>

using namespace HomeTestData;

namespace {

// Collects each meeting's title in list order, so a comparison checks the order of the list as
// well as its contents.
QStringList titlesOf(const QList<Meeting> &list)
{
    QStringList titles;
    for (const Meeting &stored : list)
        titles.append(stored.meetingTitle);
    return titles;
}

using Fixture = HomeViewModelFixture;

} // namespace

// Each test builds its own fixture, so no backend replies or view-model state carry over between
// tests. The shared network manager is used directly only by the test that deletes the view model
// while it is loading.
class HomeViewModelTest : public QObject
{
    Q_OBJECT

    QNetworkAccessManager m_network;

private Q_SLOTS:
    // Fixes the time zone, so which events count as today does not depend on the machine running
    // the tests.
    void initTestCase() { useTimeZone("UTC"); }

    void loadSplitsTheCalendarAndHandsTodayOver()
    {
        Fixture f;
        QVERIFY(!f.viewModel.isLoading());
        QVERIFY(f.viewModel.hasCalendarAccess());
        QCOMPARE(f.backend.requests().size(), 0); // making it starts nothing
        // The offsets are minutes from the fixture's clock. "tomorrow" starts a day ahead, "now"
        // started ten minutes ago and "ended" two hours ago. "no end" passes the extra 0 argument
        // that makes it the event without an end. Two recorded meetings are served for the past
        // list.
        f.replyWith(true,
                    {eventJson(QStringLiteral("tomorrow"), f.now(), 24 * 60), eventJson(QStringLiteral("later"), f.now(), 60),
                     eventJson(QStringLiteral("no end"), f.now(), 90, 0), eventJson(QStringLiteral("now"), f.now(), -10),
                     eventJson(QStringLiteral("ended"), f.now(), -120)},
                    meetings(2, f.now()));
        // The spy is made just before the load, so the count below covers this load alone.
        QSignalSpy monitorChanges(&f.monitor, &CalendarEventMonitor::upcomingEventsChanged);
        QVERIFY(f.load());

        // Only the event that has started and not yet ended counts as ongoing. "ended" reaches
        // neither list of the view model, but it does reach the monitor.
        QCOMPARE(f.viewModel.ongoing()->eventId, QStringLiteral("now"));
        // The upcoming list is sorted by start time: 60, 90, then 1440 minutes ahead. The event
        // without an end is kept here, although the monitor drops it.
        QCOMPARE(idsOf(f.viewModel.upcomingMeetings()), (QStringList{"later", "no end", "tomorrow"}));
        QCOMPARE(titlesOf(f.viewModel.pastMeetings()), (QStringList{"Meeting 1", "Meeting 2"}));
        // Today's events with a start and an end, ascending: also those that ended or run now.
        QCOMPARE(idsOf(f.monitor.upcomingEvents()), (QStringList{"ended", "now", "later"}));
        // The monitor's list is replaced in one step, not once per event.
        QCOMPARE(monitorChanges.size(), 1);
        QVERIFY(f.viewModel.hasLoadedOnce());
        QVERIFY(!f.viewModel.isLoading());
        QVERIFY(!f.viewModel.errorMessage());

        // One after another: status, events, then the first 30 recorded meetings.
        QStringList order;
        for (const RecordedRequest &request : f.backend.requests())
            order.append(request.path + (request.query.isEmpty() ? QString() : QLatin1Char('?') + request.query));
        QCOMPARE(order, (QStringList{kStatus, kEvents, kMeetings + QStringLiteral("?limit=30&offset=0")}));
    }

    void onlyTheFirstLoadShowsLoading()
    {
        Fixture f;
        f.replyWith(true, {}, {});
        f.backend.hold("GET", kStatus);
        auto first = f.viewModel.loadMeetings();
        QVERIFY(f.viewModel.isLoading());
        QVERIFY(f.backend.waitForRequests(1));
        // A tick or a company change during the first load does nothing.
        f.viewModel.loadMeetings();
        QCOMPARE(f.backend.requests().size(), 1);
        QVERIFY(f.backend.release("GET", kStatus));
        QVERIFY(TestTasks::run(std::move(first)).succeeded());
        QVERIFY(!f.viewModel.isLoading());

        // Later loads never raise it.
        QList<bool> loadingSeen;
        connect(&f.viewModel, &HomeViewModel::loadStateChanged, this,
                [&] { loadingSeen.append(f.viewModel.isLoading()); });
        auto second = f.viewModel.loadMeetings();
        // Four requests means the three of the first load plus the second load's status request.
        // That request is still held, because the hold set above stays in effect.
        QVERIFY(f.backend.waitForRequests(4));
        QVERIFY(f.backend.release("GET", kStatus));
        QVERIFY(TestTasks::run(std::move(second)).succeeded());
        // Checked first so that the absence of true below is not proven by an empty list.
        QVERIFY(!loadingSeen.isEmpty());
        QVERIFY(!loadingSeen.contains(true));
    }

    // A load that a newer one overtook writes nothing, whichever finishes last: the reload after
    // an addition is not undone by a refresh that fetched the calendar before it.
    void supersededLoadWritesNothing()
    {
        Fixture f;
        f.replyWith(true, {eventJson(QStringLiteral("old"), f.now(), 60)}, meetings(1, f.now()));
        QVERIFY(f.load());

        // Holding the last of the three requests means each load has already read the calendar
        // before it waits.
        f.backend.hold("GET", kMeetings);
        auto refresh = f.viewModel.loadMeetings(); // fetches the calendar as it was
        QVERIFY(QTest::qWaitFor([&] { return f.backend.heldCount("GET", kMeetings) == 1; }));
        // The replies change between the two loads, so only the second load sees "added" and two
        // recorded meetings.
        f.replyWith(true, {eventJson(QStringLiteral("old"), f.now(), 60), eventJson(QStringLiteral("added"), f.now(), 90)},
                    meetings(2, f.now()));
        auto reload = f.viewModel.loadMeetings(); // after the addition
        QVERIFY(QTest::qWaitFor([&] { return f.backend.heldCount("GET", kMeetings) == 2; }));

        // Index 1 is the reload's request. The refresh's request stays held at index 0 until the
        // release below.
        QVERIFY(f.backend.release("GET", kMeetings, 1));
        QVERIFY(TestTasks::run(std::move(reload)).succeeded());
        QCOMPARE(idsOf(f.viewModel.upcomingMeetings()), (QStringList{"old", "added"}));

        // The spies start after the reload has written, so any signal they see comes from the
        // refresh.
        QSignalSpy writes(&f.viewModel, &HomeViewModel::meetingsChanged);
        QSignalSpy monitorWrites(&f.monitor, &CalendarEventMonitor::upcomingEventsChanged);
        QVERIFY(f.backend.release("GET", kMeetings, 0));
        QVERIFY(TestTasks::run(std::move(refresh)).succeeded());
        // The refresh finishes without error yet emits nothing. Neither the view model nor the
        // monitor goes back to the single event it fetched.
        QCOMPARE(writes.size(), 0);
        QCOMPARE(monitorWrites.size(), 0);
        QCOMPARE(idsOf(f.viewModel.upcomingMeetings()), (QStringList{"old", "added"}));
        QCOMPARE(idsOf(f.monitor.upcomingEvents()), (QStringList{"old", "added"}));
        QCOMPARE(f.viewModel.pastMeetings().size(), 2);
    }

    // Loads that overlap because the backend is slower than the refresh: each one that ends
    // before a newer one has written is shown, so slow answers still reach the screen.
    void anOverlappedLoadWritesUntilANewerOneHas()
    {
        Fixture f;
        f.replyWith(true, {eventJson(QStringLiteral("old"), f.now(), 60)}, meetings(1, f.now()));
        QVERIFY(f.load());

        f.backend.hold("GET", kMeetings);
        auto slow = f.viewModel.loadMeetings();
        QVERIFY(QTest::qWaitFor([&] { return f.backend.heldCount("GET", kMeetings) == 1; }));
        f.replyWith(true, {eventJson(QStringLiteral("old"), f.now(), 60), eventJson(QStringLiteral("added"), f.now(), 90)},
                    meetings(2, f.now()));
        auto slower = f.viewModel.loadMeetings(); // the next tick, while the first still waits
        QVERIFY(QTest::qWaitFor([&] { return f.backend.heldCount("GET", kMeetings) == 2; }));

        QSignalSpy writes(&f.viewModel, &HomeViewModel::meetingsChanged);
        // Releasing index 0 removes that request from the held list. The next release at index 0
        // is therefore the slower load's request.
        QVERIFY(f.backend.release("GET", kMeetings, 0));
        QVERIFY(TestTasks::run(std::move(slow)).succeeded());
        // The first load writes because the second, though already started, has not written yet.
        // In the superseded test the newer load wrote first, and the older one then wrote nothing.
        QCOMPARE(writes.size(), 1);
        QCOMPARE(idsOf(f.viewModel.upcomingMeetings()), (QStringList{"old"}));
        QVERIFY(f.backend.release("GET", kMeetings, 0));
        QVERIFY(TestTasks::run(std::move(slower)).succeeded());
        QCOMPARE(writes.size(), 2);
        QCOMPARE(idsOf(f.viewModel.upcomingMeetings()), (QStringList{"old", "added"}));
        // Two recorded meetings come from the replies the slower load was served.
        QCOMPARE(f.viewModel.pastMeetings().size(), 2);
    }

    void supersededFailureIsNotShown()
    {
        Fixture f;
        f.replyWith(true, {}, {});
        QVERIFY(f.load());
        // The events request is held, so both loads stop at the second of their three requests.
        f.backend.hold("GET", kEvents);
        auto older = f.viewModel.loadMeetings();
        QVERIFY(QTest::qWaitFor([&] { return f.backend.heldCount("GET", kEvents) == 1; }));
        auto newer = f.viewModel.loadMeetings();
        QVERIFY(QTest::qWaitFor([&] { return f.backend.heldCount("GET", kEvents) == 2; }));
        QVERIFY(f.backend.release("GET", kEvents, 1));
        QVERIFY(TestTasks::run(std::move(newer)).succeeded());
        // The reply is switched before the older request is released, so the older load receives
        // the failure after the newer load has finished.
        f.backend.setReply("GET", kEvents, FakeReply::json(500, QByteArray(R"({"message": "late failure"})")));
        QVERIFY(f.backend.release("GET", kEvents, 0));
        QVERIFY(TestTasks::run(std::move(older)).succeeded());
        // The late failure leaves the error empty, because a newer load has already written.
        QVERIFY(!f.viewModel.errorMessage());
    }

    void noCalendarAccessKeepsWhatWasShown()
    {
        Fixture f;
        f.replyWith(true, {eventJson(QStringLiteral("a"), f.now(), 60)}, meetings(1, f.now()));
        QVERIFY(f.load());
        // Resetting the backend makes the request count below cover the second load only.
        f.backend.reset();
        f.replyWith(false, {}, {});
        QSignalSpy monitorWrites(&f.monitor, &CalendarEventMonitor::upcomingEventsChanged);
        QVERIFY(f.load());
        QVERIFY(!f.viewModel.hasCalendarAccess());
        QVERIFY(!f.viewModel.errorMessage());
        // With no calendar access the load stops after the status request and keeps the earlier
        // lists and the monitor's events.
        QCOMPARE(f.backend.requests().size(), 1); // no events, no recorded meetings
        QCOMPARE(idsOf(f.viewModel.upcomingMeetings()), QStringList{"a"});
        QCOMPARE(f.viewModel.pastMeetings().size(), 1);
        QCOMPARE(monitorWrites.size(), 0);
        QVERIFY(f.viewModel.hasLoadedOnce());
    }

    // The rows place a failure at each of the three requests: at the first one, at the events
    // after the status succeeded, and at the last one after the events were already decoded.
    void failuresKeepTheLists_data()
    {
        QTest::addColumn<QString>("failingPath");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // clang-format off
        QTest::newRow("status") << kStatus << QByteArray(R"({"message": "down"})") << 503 << "Server error (503): down";
        // The events come back with status 200 but cannot be decoded. Only the prefix is compared,
        // so the decoder's own detail text that follows it is not fixed.
        QTest::newRow("undecodable events") << kEvents << QByteArray(R"([{"event_id": "x", "event_title": "x", "meeting_app": "webex", "is_external_meeting": false}])") << 200 << "Response decoding failed: ";
        QTest::newRow("recorded meetings after the events") << kMeetings << QByteArray() << 401 << "Authentication required or token expired";
        // clang-format on
    }

    void failuresKeepTheLists()
    {
        QFETCH(QString, failingPath);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        Fixture f;
        f.replyWith(true, {eventJson(QStringLiteral("a"), f.now(), 60)}, meetings(1, f.now()));
        QVERIFY(f.load());

        // Had this load succeeded, the lists would change to "b" and three meetings. The failing
        // path then overrides one of these replies.
        f.replyWith(true, {eventJson(QStringLiteral("b"), f.now(), 60)}, meetings(3, f.now()));
        f.backend.setReply("GET", failingPath, FakeReply::json(status, body));
        QSignalSpy monitorWrites(&f.monitor, &CalendarEventMonitor::upcomingEventsChanged);
        DiagnosticCapture capture;
        QVERIFY(f.load());
        // The description alone, no prefix.
        QCOMPARE(f.viewModel.errorMessage().value_or(QString()).left(message.size()), message);
        QCOMPARE(idsOf(f.viewModel.upcomingMeetings()), QStringList{"a"});
        // The monitor still holds the first load's event, even when only the recorded meetings
        // failed after the events had arrived.
        QCOMPARE(idsOf(f.monitor.upcomingEvents()), QStringList{"a"});
        QCOMPARE(f.viewModel.pastMeetings().size(), 1);
        QCOMPARE(monitorWrites.size(), 0);
        QVERIFY(f.viewModel.hasCalendarAccess());

        // The next load starts by clearing the error.
        f.replyWith(true, {}, {});
        QVERIFY(f.load());
        QVERIFY(!f.viewModel.errorMessage());
    }

    void failedStatusKeepsTheAccessFlag()
    {
        Fixture f;
        // The first load sets access to false, unlike the fixture's initial true.
        f.replyWith(false, {}, {});
        QVERIFY(f.load());
        f.backend.setReply("GET", kStatus, FakeReply::drop());
        // The dropped status reply yields a network error and leaves the flag as the previous load
        // set it.
        QVERIFY(f.load());
        QVERIFY(f.viewModel.errorMessage()->startsWith(QStringLiteral("Network error: ")));
        QVERIFY(!f.viewModel.hasCalendarAccess());
    }

    void monitorSeesNothingBeforeTheFirstCompleteLoad()
    {
        Fixture f;
        // The very first load fails at the status request, so no events are fetched.
        f.backend.setReply("GET", kStatus, FakeReply::json(500, QByteArray("{}")));
        QVERIFY(f.load());
        QVERIFY(f.monitor.upcomingEvents().isEmpty());
        // A failed first load still counts as loaded once. The monitor stays empty all the same.
        QVERIFY(f.viewModel.hasLoadedOnce());
    }

    void visibleParts()
    {
        Fixture f;
        QJsonArray events;
        // Eleven events start 60 to 70 minutes ahead, so e0 to e10 arrive in that order.
        for (int index = 0; index < 11; ++index)
            events.append(eventJson(QStringLiteral("e%1").arg(index), f.now(), 60 + index));
        f.replyWith(true, events, meetings(30, f.now()));
        QVERIFY(f.load());
        // The first three received, the first received last.
        QCOMPARE(titlesOf(f.viewModel.visiblePastMeetings()), (QStringList{"Meeting 3", "Meeting 2", "Meeting 1"}));
        // Ten upcoming events are visible by default, e0 to e9, out of eleven.
        QCOMPARE(f.viewModel.visibleUpcomingMeetings().size(), 10);
        QCOMPARE(f.viewModel.visibleUpcomingMeetings().constLast().eventId, QStringLiteral("e9"));

        f.viewModel.setVisiblePastCount(50);
        f.viewModel.setVisibleUpcomingCount(20);
        // A count of 50 is larger than the 30 meetings, so all 30 are shown, reversed, with
        // "Meeting 30" first.
        QCOMPARE(f.viewModel.visiblePastMeetings().size(), 30);
        QCOMPARE(f.viewModel.visiblePastMeetings().constFirst().meetingTitle, QStringLiteral("Meeting 30"));
        // Counts survive reloads.
        QVERIFY(f.load());
        QCOMPARE(f.viewModel.visiblePastCount(), 50);
        QCOMPARE(f.viewModel.visibleUpcomingCount(), 20);
        // The upcoming count of 20 exceeds the 11 events, so all 11 are shown.
        QCOMPARE(f.viewModel.visibleUpcomingMeetings().size(), 11);
    }

    void refreshTimerLoadsEveryMinute()
    {
        Fixture f;
        f.replyWith(true, {}, {});
        QVERIFY(!f.viewModel.isRefreshTimerRunning());
        f.viewModel.startRefreshTimer();
        QCOMPARE(f.timers.count(), 1);
        FakeTimer *timer = f.timers.timer(0);
        // The interval is one minute, in milliseconds.
        QCOMPARE(timer->interval(), std::chrono::milliseconds(60'000));
        QVERIFY(timer->isActive());
        timer->fire();
        // Firing the timer runs a full load: status, events and recorded meetings.
        QVERIFY(f.backend.waitForRequests(3));
        QVERIFY(QTest::qWaitFor([&] { return f.viewModel.hasLoadedOnce(); }));

        // Started again: the old timer goes, a new one counts from now.
        f.viewModel.startRefreshTimer();
        // Restarting removes the first timer and creates a new one at the next index, rather than
        // rescheduling the old one.
        QVERIFY(!f.timers.timer(0));
        QVERIFY(f.timers.timer(1)->isActive());
        f.viewModel.stopRefreshTimer();
        QVERIFY(!f.timers.timer(1));
        QVERIFY(!f.viewModel.isRefreshTimerRunning());
    }

    // The dependencies are built by hand instead of through the fixture, so they outlive the view
    // model that is deleted mid-load.
    void viewModelGoneWhileLoading()
    {
        FakeBackend backend;
        FakeAuthorizationSource auth(QStringLiteral("Bearer t"));
        HomeAPIService homeService(m_network, backend.baseURL());
        MeetingsAPIService meetingsService(m_network, backend.baseURL());
        CalendarEventMonitor monitor;
        FakeClock clock;
        FakeTimerSource timers;
        backend.setReply("GET", kStatus, FakeReply::json(200, QByteArray(R"({"has_access": true})")));
        backend.setReply("GET", kEvents, FakeReply::json(200, QJsonArray{eventJson(QStringLiteral("a"), clock.now(), 0)}));
        backend.setReply("GET", kMeetings, FakeReply::json(200, QByteArray("[]")));
        // Holding the events request keeps the load in flight while the view model is deleted.
        backend.hold("GET", kEvents);
        auto *viewModel = new HomeViewModel({homeService, meetingsService, monitor, clock, timers});
        auto load = viewModel->loadMeetings();
        QVERIFY(QTest::qWaitFor([&] { return backend.heldCount("GET", kEvents) == 1; }));
        delete viewModel;
        QVERIFY(backend.release("GET", kEvents));
        // The load's task still completes successfully after its view model is gone.
        QVERIFY(TestTasks::run(std::move(load)).succeeded());
        // The load does not go on to the recorded meetings, and the event it received never
        // reaches the monitor.
        QCOMPARE(backend.requestsTo("GET", kMeetings).size(), 0);
        QVERIFY(monitor.upcomingEvents().isEmpty());
    }
};

QTEST_GUILESS_MAIN(HomeViewModelTest)
#include "tst_home_view_model.moc"
