// The meeting-preparation reminder with a fake clock and timers: which events are offered when,
// once each, silence during a meeting, and what its two answers do.
#include "api/calendar_event.h"
#include "app/main_window.h"
#include "app/meeting_prep_opener.h"
#include "core/notification_center.h"
#include "detection/calendar_event_monitor.h"
#include "detection_doubles.h"
#include "overlay/meeting_prep_notification_service.h"
#include "overlay/overlay_panel.h"
#include "overlay/overlay_placement.h"
#include "overlay/overlay_prompt_presenter.h"
#include "overlay/prompt_view.h"
#include "platform/clock/clock.h"
#include "platform/clock/timer.h"
#include "support/fake_appearance.h"
#include "support/fake_clock.h"
#include "support/fake_timer_source.h"
#include "support/fake_window_system.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimeZone>
#include <QtTest>

namespace {
// All event starts are fixed relative to this instant, so advancing the clock (which starts here)
// shrinks their distance.
const QDateTime kNow = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);

// Events are external by default; a null secondsToStart leaves no start time.
CalendarEvent makeEvent(const QString &id, std::optional<qint64> secondsToStart, bool external = true)
{
    CalendarEvent event;
    event.eventId = id;
    event.eventTitle = QStringLiteral("Call ") + id;
    event.isExternalMeeting = external;
    if (secondsToStart)
        event.startTimestampUtc = kNow.addSecs(*secondsToStart);
    return event;
}

// The reminder as the app builds it; the preparations it opens are recorded.
struct Reminder
{
    FakeClock clock{kNow};
    FakeTimerSource timers;
    FakeWindowSystem windows;
    OverlayPanel panel;
    OverlayPlacement placement{windows};
    // Shares the timer source with the service; minuteTimer() below relies on the service's timer
    // being the first one the source hands out.
    OverlayPromptPresenter prompts{panel, placement, timers};
    RecordingCoordinator coordinator;
    CalendarEventMonitor calendar;
    QStringList opened;
    // The opener callback only records event ids, so "opened" shows which preparations an answer
    // asked for.
    MeetingPrepNotificationService service{
        {coordinator, calendar, prompts, clock, timers, [this](const QString &eventId) { opened.append(eventId); }}};
    FakeTimer *minuteTimer() const { return timers.timer(0); }
    QString shownTitle() const
    {
        QWidget *window = prompts.promptWindow();
        // Empty when no prompt is shown or it has no title label.
        auto *title = window ? window->findChild<QLabel *>(QStringLiteral("title")) : nullptr;
        return title ? title->text() : QString();
    }
    void click(const QString &button)
    {
        QTest::mouseClick(prompts.promptWindow()->findChild<QPushButton *>(button), Qt::LeftButton);
        // The prompt answers only after its press delay, so timers due by then are fired to
        // deliver the answer.
        timers.fireActive(PromptView::kPressDelay);
    }
};
} // namespace

class MeetingPrepReminderTest : public QObject
{
    Q_OBJECT

    // What the prompts share in the app: the appearance.
    FakeAppearance m_appearance;

private Q_SLOTS:
    void timingTable_data();
    void timingTable();
    void offeredOnceAcrossRestarts();
    void silentWhileAMeetingIsActive();
    void twoEventsInOneCheck();
    void answers();
    void openingBringsTheMainWindowAndPosts();
};

// Which event a check offers, by seconds to its start.
void MeetingPrepReminderTest::timingTable_data()
{
    QTest::addColumn<CalendarEvent>("event");
    QTest::addColumn<bool>("offered");
    QTest::newRow("in 4 minutes") << makeEvent(QStringLiteral("a"), 240) << true;
    QTest::newRow("in exactly 5 minutes") << makeEvent(QStringLiteral("a"), 300) << true;
    QTest::newRow("in 301 seconds") << makeEvent(QStringLiteral("a"), 301) << false;
    QTest::newRow("in 1 second") << makeEvent(QStringLiteral("a"), 1) << true;
    QTest::newRow("starting now") << makeEvent(QStringLiteral("a"), 0) << false;
    QTest::newRow("already started") << makeEvent(QStringLiteral("a"), -60) << false;
    QTest::newRow("not external") << makeEvent(QStringLiteral("a"), 240, false) << false;
    QTest::newRow("no start time") << makeEvent(QStringLiteral("a"), std::nullopt) << false;
}

void MeetingPrepReminderTest::timingTable()
{
    QFETCH(CalendarEvent, event);
    QFETCH(bool, offered);
    Reminder reminder;
    reminder.calendar.setUpcomingEvents({event});
    reminder.service.startMonitoring(); // checks at once
    QCOMPARE(reminder.shownTitle(), offered ? event.eventTitle : QString());
}

void MeetingPrepReminderTest::offeredOnceAcrossRestarts()
{
    Reminder reminder;
    reminder.calendar.setUpcomingEvents({makeEvent(QStringLiteral("a"), 301)});
    reminder.service.startMonitoring();
    QVERIFY(reminder.service.isMonitoring());
    // Checks run once a minute.
    QCOMPARE(reminder.minuteTimer()->interval(), std::chrono::milliseconds(60000));
    QCOMPARE(reminder.shownTitle(), QString());
    // 60 000 ms moves the event from 301 s to 241 s ahead, into the window.
    reminder.clock.advance(60'000);
    reminder.minuteTimer()->fire(); // now 241 seconds away
    QCOMPARE(reminder.shownTitle(), QStringLiteral("Call a"));
    // Dismissing closes the prompt without opening the preparation.
    reminder.click(QStringLiteral("dismissButton"));
    QCOMPARE(reminder.shownTitle(), QString());
    // The next minute's check offers nothing again.
    reminder.minuteTimer()->fire();
    reminder.service.stopMonitoring();
    QVERIFY(!reminder.service.isMonitoring());
    // Even a fresh start, which checks at once, does not repeat an event already offered.
    reminder.service.startMonitoring();
    QCOMPARE(reminder.shownTitle(), QString()); // never offered again
    QVERIFY(reminder.opened.isEmpty());
}

void MeetingPrepReminderTest::silentWhileAMeetingIsActive()
{
    Reminder reminder;
    reminder.calendar.setUpcomingEvents({makeEvent(QStringLiteral("a"), 200)});
    // An active meeting silences the reminder at the immediate first check.
    reminder.coordinator.meeting = ActiveMeetingData::manualStart(kNow);
    reminder.service.startMonitoring();
    QCOMPARE(reminder.shownTitle(), QString());
    reminder.coordinator.meeting.reset();
    reminder.clock.advance(60'000);
    // Being passed over while a meeting ran does not count as offered, so once the meeting ends
    // the event is offered.
    reminder.minuteTimer()->fire(); // still 140 seconds away, and not recorded as offered
    QCOMPARE(reminder.shownTitle(), QStringLiteral("Call a"));
}

// Both are recorded; the later one in the list is the prompt left showing.
void MeetingPrepReminderTest::twoEventsInOneCheck()
{
    Reminder reminder;
    reminder.calendar.setUpcomingEvents({makeEvent(QStringLiteral("a"), 100), makeEvent(QStringLiteral("b"), 200)});
    reminder.service.startMonitoring();
    // Both events are due (100 s and 200 s ahead); "b" is handled second and replaces "a" on
    // screen.
    QCOMPARE(reminder.shownTitle(), QStringLiteral("Call b"));
    reminder.click(QStringLiteral("dismissButton"));
    // Neither event returns at the next check, so "a" counts as offered though it was overtaken.
    reminder.minuteTimer()->fire();
    QCOMPARE(reminder.shownTitle(), QString());
}

void MeetingPrepReminderTest::answers()
{
    Reminder reminder;
    reminder.calendar.setUpcomingEvents({makeEvent(QStringLiteral("a"), 100)});
    reminder.service.startMonitoring();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Right edge minus 370 (width 350 plus 20), top plus 20, size 350×140, on the primary screen's
    // available area.
    QCOMPARE(reminder.prompts.promptWindow()->geometry(),
             QRect(QPoint(area.x() + area.width() - 370, area.y() + 20), QSize(350, 140)));
    reminder.click(QStringLiteral("primaryButton"));
    // The primary answer opens the preparation for that event's id.
    QCOMPARE(reminder.opened, QStringList{QStringLiteral("a")});
    // The prompt panel is hidden after the answer.
    QVERIFY(!reminder.panel.window()->isVisible());
}

void MeetingPrepReminderTest::openingBringsTheMainWindowAndPosts()
{
    NotificationCenter notifications;
    QList<QVariantMap> posted;
    notifications.observe(QStringLiteral("showMeetingPrep"), &notifications,
                          [&posted](const QVariantMap &userInfo) { posted.append(userInfo); });
    // Without a main window only the notification goes out.
    openMeetingPrep(notifications, QStringLiteral("e1"));
    QCOMPARE(posted.size(), 1);
    QCOMPARE(posted.last().value(QStringLiteral("eventId")).toString(), QStringLiteral("e1"));

    QWidget main;
    // The main window is found by this object name; the unnamed widget must stay hidden.
    main.setObjectName(QLatin1String(MainWindow::kIdentifier));
    QWidget other;
    openMeetingPrep(notifications, QStringLiteral("e2"));
    // The named widget is shown, and the notification is still posted.
    QVERIFY(main.isVisible());
    QVERIFY(!other.isVisible());
    QCOMPARE(posted.size(), 2);
    QCOMPARE(posted.last().value(QStringLiteral("eventId")).toString(), QStringLiteral("e2"));
}

QTEST_MAIN(MeetingPrepReminderTest)
#include "tst_meeting_prep_reminder.moc"
