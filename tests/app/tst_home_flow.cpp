// The home screen of the running app against the local backend: a demo account's day (the
// meeting going on, the upcoming ones, the recorded ones), today's events handed to meeting
// detection (whose calendar check then prompts for the meeting about to start), adding a meeting
// by hand, and an account without calendar access.
#include "app/app_delegate.h"
#include "app/main_window.h"
#include "detection/calendar_event_detector.h"
#include "home/add_meeting_view.h"
#include "home/home_view.h"
#include "home/home_view_model.h"
#include "home/meeting_cards.h"
#include "prep/meeting_prep_view.h"
#include "prep/meeting_prep_view_model.h"
#include "support/app_fixture.h"
#include "support/fake_timer_source.h"
#include "support/local_backend.h"
#include "support/metatypes.h"
#include "support/screenshot.h"
#include "ui/appearance.h"
#include "ui/back_button.h"
#include "ui/elided_label.h"
#include "ui/markdown_view.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace {

// Accounts that the local backend's account chooser is told to pick: the first has the demo
// calendar that fills the home screen, and the tests expect the second to have no calendar access.
constexpr auto kDemoAdmin = "alex.morgan@northwind-analytics.example";
constexpr auto kWithoutCalendar = "dana.reed@globex-industrial.example";

// Collects the title text of the cards with the given object name that are currently visible, in
// findChildren order. Hidden cards are skipped, so the list matches what the user sees, not every
// card that was built.
QStringList visibleCardTitles(const QWidget &root, const QString &cardName)
{
    QStringList titles;
    for (const HomeCard *card : root.findChildren<HomeCard *>(cardName)) {
        if (card->isVisible())
            titles.append(card->findChild<ElidedLabel *>(QStringLiteral("title"))->text());
    }
    return titles;
}

// The app of one test: its objects on the local backend, its window, signed in as `email`.
struct RunningApp
{
    // The backend is started with a meeting-prep delay, so the research is not there at once. This
    // is why prepFromHomeShowsTheResearch can see the working state and then has to poll.
    LocalBackend server{{QStringLiteral("--meeting-prep-delay"), QStringLiteral("800")}};
    // Members are built in declaration order, and each uses the one before it: the fixture needs
    // the server's URL, the delegate needs the fixture's OAuth object, and the window needs the
    // fixture's context. Reordering them would read members that are not yet built.
    AppFixture app{server.url()};
    AppDelegate delegate{app.authentication.oauth};
    MainWindow window{app.context()};

    // Drives a full OAuth sign-in against the backend. It starts the sign-in, waits for the
    // browser URL, feeds back the callback for `email` through the delegate, and then waits until
    // the user is authenticated and the home view is visible. It returns false if the backend
    // never came up or any wait times out, so callers can print the server output.
    bool signIn(const QString &email)
    {
        // An empty URL means the backend process did not start.
        if (server.url().isEmpty())
            return false;
        // The backend's sessions and the calendar's day follow the real clock.
        app.clock.set(QDateTime::currentDateTimeUtc());
        // Registration and tutorial are marked done, so a successful sign-in lands on the home
        // view instead of onboarding.
        app.onboardingState.setHasCompletedRegistration(true);
        app.onboardingState.setHasCompletedTutorial(true);
        window.resize(1200, 800);
        window.show();
        auto attempt = app.authentication.manager.signIn(OAuthProvider::google);
        // The sign-in opens the authorization URL in the fixture's browser; up to 10 s are allowed
        // for that.
        if (!QTest::qWaitFor([&] { return !app.browser.opened().isEmpty(); }, 10000))
            return false;
        // chooseAccount turns the opened authorization URL into the callback for this account. The
        // delegate receives it as an opened URL, which completes the sign-in.
        delegate.openUrls({LocalBackend::chooseAccount(app.browser.opened().constFirst(), email)});
        // The second wait only runs after authentication succeeds and uses qWaitFor's default
        // timeout.
        return QTest::qWaitFor([&] { return app.authentication.manager.authenticationState() == AuthenticationState::authenticated; }, 10000)
            && QTest::qWaitFor([&] { return visibleChild(&window, QStringLiteral("HomeView")) != nullptr; });
    }

    // Null until the window has shown its home view.
    HomeView *home() const { return window.findChild<HomeView *>(); }

    bool loaded() const
    {
        // Waits up to 10 s for the view model's first load, whether it succeeded or failed; the
        // error is checked by the callers.
        if (!QTest::qWaitFor([this] { return home() && home()->viewModel()->hasLoadedOnce(); }, 10000))
            return false;
        // Cards put into a shown section appear once the event loop has run.
        QCoreApplication::processEvents();
        return true;
    }

    void screenshot(const QString &name, ColorScheme scheme) { saveScreenshot(&window, name, scheme); }
};

// One tick of every running timer that repeats at the interval.
void fireTimers(const FakeTimerSource &timers, std::chrono::milliseconds interval)
{
    for (int index = 0; index < timers.count(); ++index) {
        // Slots that give back no timer are skipped, and each matching timer fires exactly once
        // per call.
        if (FakeTimer *timer = timers.timer(index); timer && timer->isActive() && timer->interval() == interval)
            timer->fire();
    }
}

void setPickers(QWidget *group, const QDateTime &instant)
{
    // The pickers show local date and time, so the instant is converted first. For example, 10:00
    // UTC in Etc/GMT-2 becomes 12:00 in the time picker.
    const QDateTime local = instant.toLocalTime();
    group->findChild<QDateEdit *>()->setDate(local.date());
    group->findChild<QTimeEdit *>()->setTime(local.time());
}

// The demo calendar is laid out around now, in the local day: its meeting about to start falls on
// tomorrow within minutes of midnight. The test and its backend (which inherits the variable) run
// in the time zone where it is now about midday, whatever the machine's hour.
void useZoneAtMidday()
{
    // Worked example: at 03:xx UTC hoursEast is 9, giving "Etc/GMT-9", where it is 12:xx. At 20:xx
    // UTC hoursEast is -8, giving "Etc/GMT+8". At 12:xx UTC it is 0 and becomes "Etc/GMT+0".
    const int hoursEast = 12 - QDateTime::currentDateTimeUtc().time().hour(); // -11 ... 12
    // The Etc zones count west: "Etc/GMT-5" is five hours east of UTC.
    qputenv("TZ", QByteArray("Etc/GMT") + (hoursEast > 0 ? "-" : "+") + QByteArray::number(std::abs(hoursEast)));
    // tzset makes this process's C library reread TZ; the environment change alone is what the
    // backend started later inherits.
    tzset();
}

} // namespace

class HomeFlowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(app_images);
        // Runs before any test builds a RunningApp, so every backend process starts with the new
        // TZ.
        useZoneAtMidday();
    }

    // Shared row set: each data-driven test runs once per colour scheme row.
    void schemes_data() { addColourSchemeRows(); }

    void demoAdminsDayAndAddingAMeeting_data() { schemes_data(); }

    void demoAdminsDayAndAddingAMeeting()
    {
        QFETCH(ColorScheme, scheme);
        RunningApp running;
        running.app.appearance.setForcedScheme(scheme);
        QVERIFY2(running.signIn(QString::fromLatin1(kDemoAdmin)), running.server.output().constData());
        QVERIFY(running.loaded());
        HomeView *home = running.home();
        // errorMessage is an optional; an empty one means the load reported no error.
        QVERIFY2(!home->viewModel()->errorMessage(), qPrintable(home->viewModel()->errorMessage().value_or(QString())));

        // The demo calendar, laid out around today.
        QCOMPARE(visibleCardTitles(*home, QStringLiteral("ongoingCard")), QStringList{"Brightwave Health – CFO business case"});
        // Only membership is checked, since the number of upcoming cards depends on the time of
        // day the demo calendar is laid around.
        const QStringList upcoming = visibleCardTitles(*home, QStringLiteral("upcomingCard"));
        QVERIFY2(upcoming.contains(QStringLiteral("Acme Logistics – pilot kick-off")), qPrintable(upcoming.join(", ")));
        QVERIFY(!visibleCardTitles(*home, QStringLiteral("recordedMeetingCard")).isEmpty());

        // Meeting detection sees today's events, by start time, each with a start and an end.
        const QList<CalendarEvent> &today = running.app.calendarEventMonitor.upcomingEvents();
        QStringList todayTitles;
        // The app's clock was set to the real current time in signIn, so "today" is the local day
        // in the midday zone.
        const QDate localToday = running.app.clock.now().toLocalTime().date();
        for (qsizetype index = 0; index < today.size(); ++index) {
            const CalendarEvent &event = today.at(index);
            todayTitles.append(event.eventTitle);
            QVERIFY(event.startTimestampUtc && event.endTimestampUtc);
            // Events crossing midnight still count as today: they must only start on or before
            // today and end on or after it.
            QVERIFY(event.startTimestampUtc->toLocalTime().date() <= localToday);
            QVERIFY(event.endTimestampUtc->toLocalTime().date() >= localToday);
            // Each start must be no earlier than the previous one, which checks the list is sorted
            // by start.
            if (index > 0)
                QVERIFY(*today.at(index - 1).startTimestampUtc <= *event.startTimestampUtc);
        }
        QVERIFY2(todayTitles.contains(QStringLiteral("Brightwave Health – CFO business case"))
                     && todayTitles.contains(QStringLiteral("Acme Logistics – pilot kick-off")),
                 qPrintable(todayTitles.join(", ")));
        running.screenshot(QStringLiteral("home"), scheme);

        // Adding a meeting by hand, two hours from now, with a customer.
        qobject_cast<QPushButton *>(visibleChild(home, QStringLiteral("Add meeting manually")))->click();
        auto *sheet = running.window.findChild<AddMeetingView *>();
        QVERIFY(sheet && sheet->isVisible());
        sheet->findChild<QLineEdit *>(QStringLiteral("title"))->setText(QStringLiteral("Follow-up with Contoso Retail"));
        sheet->findChild<QPushButton *>(QStringLiteral("addAttendee"))->click();
        sheet->findChild<QLineEdit *>(QStringLiteral("attendeeName"))->setText(QStringLiteral("Ana Souza"));
        sheet->findChild<QLineEdit *>(QStringLiteral("attendeeEmail"))->setText(QStringLiteral("ana.souza@contoso-retail.example"));
        // The start comes from the app's clock, not the system clock, so it agrees with what the
        // view model treats as now.
        const QDateTime start = running.app.clock.now().addSecs(2 * 3600);
        // Thirty minutes long: the end is 1800 s after the start.
        setPickers(sheet->findChild<QWidget *>(QStringLiteral("endGroup")), start.addSecs(1800));
        setPickers(sheet->findChild<QWidget *>(QStringLiteral("startGroup")), start);
        running.screenshot(QStringLiteral("home-add-meeting"), scheme);
        sheet->findChild<QPushButton *>(QStringLiteral("addMeeting"))->click();
        // Waits up to 10 s for the save request to finish. The error and the sheet's state are
        // only meaningful afterwards.
        QVERIFY(QTest::qWaitFor([&] { return !home->viewModel()->isAddingMeeting(); }, 10000));
        QVERIFY2(!home->viewModel()->addMeetingError(), qPrintable(home->viewModel()->addMeetingError().value_or(QString())));
        QVERIFY(!home->viewModel()->showingAddMeetingSheet());

        // After the reload it is listed, external (a customer attends), with "Prep".
        home->viewModel()->setVisibleUpcomingCount(100);
        QCoreApplication::processEvents();
        CalendarEventCard *added = nullptr;
        // If several visible cards carry the title, the last one found is used.
        for (CalendarEventCard *card : home->findChildren<CalendarEventCard *>(QStringLiteral("upcomingCard"))) {
            if (card->isVisible() && card->findChild<ElidedLabel *>(QStringLiteral("title"))->text() == QLatin1String("Follow-up with Contoso Retail"))
                added = card;
        }
        QVERIFY(added);
        QVERIFY(added->findChild<QPushButton *>(QStringLiteral("Prep")));
        added->findChild<QPushButton *>(QStringLiteral("Prep"))->click();
        // Clicking Prep routes to meeting prep with the card's id as the calendar event id.
        QCOMPARE(running.app.router.meetingPrep()->calendarEventId, added->cardId());
    }

    void calendarPromptForTheDemoMeetingAboutToStart()
    {
        RunningApp running;
        QVERIFY2(running.signIn(QString::fromLatin1(kDemoAdmin)), running.server.output().constData());
        QVERIFY(running.loaded());
        // Detection must be running after sign-in, or the fired timers below would check nothing.
        QVERIFY(running.app.detectionOrchestrator.isRunning());
        // A copy, so the `soon` iterator stays valid even if the monitor replaces its list during
        // the checks below.
        const QList<CalendarEvent> today = running.app.calendarEventMonitor.upcomingEvents();
        const auto soon = std::find_if(today.begin(), today.end(), [](const CalendarEvent &event) {
            return event.eventTitle == QStringLiteral("Acme Logistics – pilot kick-off");
        });
        QVERIFY(soon != today.end() && soon->startTimestampUtc);
        // No prompt exists before the clock is moved.
        QVERIFY(!running.app.promptPresenter.promptWindow());

        // Fifty seconds before it starts, the next calendar check raises its prompt.
        running.app.clock.set(soon->startTimestampUtc->addSecs(-50));
        // The fixture's timers are fake, so nothing fires on its own; only the detector's check
        // timers tick here.
        fireTimers(running.app.timers, CalendarEventDetector::kInterval);
        QWidget *prompt = running.app.promptPresenter.promptWindow();
        QVERIFY(prompt && prompt->isVisible());
        QCOMPARE(prompt->findChild<QLabel *>(QStringLiteral("caption"))->text(), QStringLiteral("Meeting in 1 minute"));
        QCOMPARE(prompt->findChild<QLabel *>(QStringLiteral("title"))->text(), soon->eventTitle);
    }

    void accountWithoutCalendarAccess_data() { schemes_data(); }

    void accountWithoutCalendarAccess()
    {
        QFETCH(ColorScheme, scheme);
        RunningApp running;
        running.app.appearance.setForcedScheme(scheme);
        QVERIFY2(running.signIn(QString::fromLatin1(kWithoutCalendar)), running.server.output().constData());
        QVERIFY(running.loaded());
        HomeView *home = running.home();
        // Without calendar access the load is not an error: there is no error message, a
        // not-connected row is shown instead, and there is no now marker or add-meeting row.
        QVERIFY(!home->viewModel()->hasCalendarAccess());
        QVERIFY(!home->viewModel()->errorMessage());
        QVERIFY(visibleChild(home, QStringLiteral("calendarNotConnected")));
        QVERIFY(!visibleChild(home, QStringLiteral("nowMarker")));
        QVERIFY(!visibleChild(home, QStringLiteral("addMeetingRow")));
        // Detection receives no events for this account.
        QVERIFY(running.app.calendarEventMonitor.upcomingEvents().isEmpty());
        running.screenshot(QStringLiteral("home-no-calendar"), scheme);
    }

    void prepFromHomeShowsTheResearch_data() { schemes_data(); }

    // "Prep" on an external meeting: the research agent works, the page polls on its own until
    // the backend has made the research, and every tab shows it.
    void prepFromHomeShowsTheResearch()
    {
        QFETCH(ColorScheme, scheme);
        RunningApp running;
        running.app.appearance.setForcedScheme(scheme);
        QVERIFY2(running.signIn(QString::fromLatin1(kDemoAdmin)), running.server.output().constData());
        QVERIFY(running.loaded());

        QAbstractButton *prepButton = nullptr;
        QString title;
        // Uses the first visible upcoming card that has a Prep button, and remembers its title to
        // match against the prep page's heading.
        for (const HomeCard *card : running.home()->findChildren<HomeCard *>(QStringLiteral("upcomingCard"))) {
            auto *button = card->findChild<QAbstractButton *>(QStringLiteral("Prep"));
            if (card->isVisible() && button) {
                prepButton = button;
                title = card->findChild<ElidedLabel *>(QStringLiteral("title"))->text();
                break;
            }
        }
        QVERIFY(prepButton);
        prepButton->click();
        QTRY_VERIFY(visibleChild(&running.window, QStringLiteral("MeetingPrepView")));
        auto *page = running.window.findChild<MeetingPrepView *>();
        // creatingView is the state shown while the backend is still making the research; up to 10
        // s are allowed for it to appear.
        QTRY_VERIFY_WITH_TIMEOUT(visibleChild(page, QStringLiteral("creatingView")), 10000);
        running.screenshot(QStringLiteral("prep-working"), scheme);

        // The page's poll waits on the app's timers; each pass is fired here until the backend is done.
        const auto pollUntilLoaded = [&] {
            // Counts down from the last timer, with count() read once. Timers made while this pass
            // fires are therefore left for the next pass.
            for (int index = running.app.timers.count() - 1; index >= 0; --index) {
                FakeTimer *timer = running.app.timers.timer(index);
                if (timer && timer->isActive() && timer->interval() == MeetingPrepViewModel::kPollingInterval)
                    timer->fire();
            }
            // QTRY retries this lambda with the event loop running in between. Each retry fires
            // one more poll, until the view state is loaded or 15 s pass.
            return page->viewModel()->viewState().kind == MeetingPrepViewModel::ViewState::Kind::loaded;
        };
        QTRY_VERIFY_WITH_TIMEOUT(pollUntilLoaded(), 15000);
        QTRY_VERIFY(visibleChild(page, QStringLiteral("prepContent")));
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("meetingTitle"))->text(), title);
        QVERIFY(visibleChild(page, QStringLiteral("companyCard")));
        // The back button names where the page was opened from, here Home.
        QCOMPARE(qobject_cast<BackButton *>(visibleChild(page, QStringLiteral("backButton")))->label(), QStringLiteral("Back to Home"));
        QVERIFY(visibleChild(page, QStringLiteral("participantCard")));
        QVERIFY(visibleChild(page, QStringLiteral("previousMeetingInsights")));
        running.screenshot(QStringLiteral("prep-overview"), scheme);

        // Each pair is a tab button's object name and the object name of the section it shows.
        const QList<std::pair<QString, QString>> tabs{{"Talking Points", "talkingPoints"},
                                                      {"Company Details", "companyResearch"},
                                                      {"Previous Meetings", "notesRecap"}};
        for (const auto &[tabTitle, section] : tabs) {
            qobject_cast<QAbstractButton *>(visibleChild(page, tabTitle))->click();
            QWidget *card = nullptr;
            // The assignment sits inside the retried condition, so `card` holds the section once
            // it becomes visible.
            QTRY_VERIFY2((card = visibleChild(page, section)), qPrintable(tabTitle));
            // Filled from the backend's research, not the empty-state row.
            QVERIFY2(!visibleChild(card, QStringLiteral("emptyState")), qPrintable(tabTitle));
            QVERIFY(!card->findChild<MarkdownView *>()->markdown().trimmed().isEmpty());
            running.screenshot(QStringLiteral("prep-") + section, scheme);
        }
        // The router keeps the last tab chosen, which is the final one in the loop.
        QCOMPARE(running.app.router.meetingPrep()->selectedTab, PrepTab::previousMeetings);

        qobject_cast<QAbstractButton *>(visibleChild(page, QStringLiteral("backButton")))->click();
        // Back returns to the home view the page was opened from.
        QTRY_VERIFY(visibleChild(&running.window, QStringLiteral("HomeView")));
    }

    void prepOfAnUnknownEventShowsItsError()
    {
        RunningApp running;
        QVERIFY2(running.signIn(QString::fromLatin1(kDemoAdmin)), running.server.output().constData());
        // An event id the backend has no prep for, opened straight through the router as if from
        // home.
        running.app.router.showMeetingPrep(QStringLiteral("no/such?event"), NavigationSource::home());
        QTRY_VERIFY(visibleChild(&running.window, QStringLiteral("MeetingPrepView")));
        auto *page = running.window.findChild<MeetingPrepView *>();
        // The error view replaces the page's content once the backend's reply arrives, within 10
        // s.
        QTRY_VERIFY_WITH_TIMEOUT(visibleChild(page, QStringLiteral("errorView")), 10000);
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("errorMessage"))->text(), QStringLiteral("No meeting prep found for this event."));
        // Not data-driven, so only the light scheme is captured.
        running.screenshot(QStringLiteral("prep-error"), ColorScheme::light);
    }
};

QTEST_MAIN(HomeFlowTest)
#include "tst_home_flow.moc"
