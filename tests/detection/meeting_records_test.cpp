// The active meeting's record for each kind of start, and which windows let a meeting end by
// itself.
#include "session/active_meeting_data.h"

#include <QtTest>

namespace {
// A fixed time, so startTime and firstSeenAt compare exactly against it.
const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

// Only the bundle and title vary. The application name, window id 42 and first-seen time are the
// same for every window.
MeetingWindowData window(const QString &bundle, const QString &title)
{
    return {bundle, QStringLiteral("App"), title, 42u, kNow};
}

// The event id and title are fixed; only the platform varies.
CalendarEvent calendarEvent(MeetingPlatform platform)
{
    CalendarEvent event;
    event.eventId = QStringLiteral("evt-1");
    event.eventTitle = QStringLiteral("Pipeline review");
    event.meetingApp = platform;
    return event;
}
} // namespace

class MeetingRecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowStartEndsByItselfOnlyForDesktopApps_data();
    void windowStartEndsByItselfOnlyForDesktopApps();
    void windowStart();
    void calendarStart();
    void manualStart();
    void everyStartHasItsOwnId();
};

// The disabled column tells whether a window start turns auto-end detection off. Recognised
// browser meetings turn it off; desktop clients keep it.
void MeetingRecordsTest::windowStartEndsByItselfOnlyForDesktopApps_data()
{
    QTest::addColumn<QString>("bundle");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("disabled");
    QTest::newRow("zoom desktop") << QStringLiteral("us.zoom.xos") << QStringLiteral("Zoom Meeting") << false;
    QTest::newRow("google meet in a browser") << QStringLiteral("com.google.Chrome") << QStringLiteral("Meet - abc") << true;
    QTest::newRow("zoom in a browser") << QStringLiteral("com.brave.Browser") << QStringLiteral("Zoom Meeting") << true;
    QTest::newRow("teams in a browser") << QStringLiteral("org.mozilla.firefox") << QStringLiteral("Microsoft Teams meeting | X") << true;
    // With no handler for the window, auto-end stays on, so only a recognised browser handler
    // turns it off.
    QTest::newRow("no handler") << QStringLiteral("x11.wmclass.xterm") << QStringLiteral("Meet - abc") << false;
}

void MeetingRecordsTest::windowStartEndsByItselfOnlyForDesktopApps()
{
    QFETCH(QString, bundle);
    QFETCH(QString, title);
    QFETCH(bool, disabled);
    QCOMPARE(ActiveMeetingData::disablesAutoEndDetection(window(bundle, title)), disabled);
    // The platform argument is zoom in every row, so the flag follows the window, and both calls
    // must agree.
    QCOMPARE(ActiveMeetingData::windowStart(window(bundle, title), MeetingPlatform::zoom, kNow).disableAutoEndDetection, disabled);
}

// A window start keeps the window's title and id and marks the window as seen.
void MeetingRecordsTest::windowStart()
{
    const MeetingWindowData zoom = window(QStringLiteral("us.zoom.xos"), QStringLiteral("Zoom Meeting"));
    const ActiveMeetingData meeting = ActiveMeetingData::windowStart(zoom, MeetingPlatform::zoom, kNow);
    QCOMPARE(meeting.source, MeetingStartSource::windowDetected);
    QCOMPARE(meeting.meetingApp, MeetingPlatform::zoom);
    QVERIFY(meeting.window);
    QCOMPARE(meeting.window->title, zoom.title);
    QCOMPARE(meeting.window->windowID, zoom.windowID);
    // No calendar event is attached to a window start.
    QVERIFY(!meeting.calendarEvent);
    QCOMPARE(meeting.startTime, kNow);
    // A freshly started meeting has no end time.
    QVERIFY(!meeting.endTime);
    QVERIFY(meeting.hasSeenMeetingWindow);
    QVERIFY(!meeting.hasSeenCalendarEvent);
}

// A calendar start keeps the event and its platform. With no window to watch, auto-end detection
// is always off.
void MeetingRecordsTest::calendarStart()
{
    const ActiveMeetingData meeting = ActiveMeetingData::calendarStart(calendarEvent(MeetingPlatform::microsoftTeams), kNow);
    QCOMPARE(meeting.source, MeetingStartSource::calendarEvent);
    QCOMPARE(meeting.meetingApp, MeetingPlatform::microsoftTeams);
    QVERIFY(meeting.calendarEvent);
    QCOMPARE(meeting.calendarEvent->eventId, QStringLiteral("evt-1"));
    QVERIFY(!meeting.window);
    QVERIFY(!meeting.endTime);
    QVERIFY(meeting.disableAutoEndDetection);
    QVERIFY(!meeting.hasSeenMeetingWindow);
    QVERIFY(meeting.hasSeenCalendarEvent);
}

// A manual start has platform other, no window and no event, and like a calendar start it disables
// auto-end.
void MeetingRecordsTest::manualStart()
{
    const ActiveMeetingData meeting = ActiveMeetingData::manualStart(kNow);
    QCOMPARE(meeting.source, MeetingStartSource::manual);
    QCOMPARE(meeting.meetingApp, MeetingPlatform::other);
    QVERIFY(!meeting.window);
    QVERIFY(!meeting.calendarEvent);
    QVERIFY(!meeting.endTime);
    QVERIFY(meeting.disableAutoEndDetection);
    QVERIFY(!meeting.hasSeenMeetingWindow);
    QVERIFY(!meeting.hasSeenCalendarEvent);
}

// Ids are non-null and differ between calls, even at the same time and for the same kind of start.
void MeetingRecordsTest::everyStartHasItsOwnId()
{
    const QUuid first = ActiveMeetingData::manualStart(kNow).id;
    const QUuid second = ActiveMeetingData::manualStart(kNow).id;
    const QUuid third = ActiveMeetingData::calendarStart(calendarEvent(MeetingPlatform::zoom), kNow).id;
    QVERIFY(!first.isNull());
    QVERIFY(first != second && second != third && first != third);
}

QTEST_GUILESS_MAIN(MeetingRecordsTest)
#include "meeting_records_test.moc"
