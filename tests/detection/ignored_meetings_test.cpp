// What the ignore list holds back, for how long, and what it writes while it looks.
#include "detection/ignored_meetings_helper.h"
#include "platform/clock/clock.h"
#include "session/meeting_window_data.h"
#include "support/diagnostic_capture.h"

#include <QtTest>

namespace {
// Only bundle and title vary; name, id and time are fixed, so these two alone decide every case
// below.
MeetingWindowData window(const QString &bundle, const QString &title)
{
    return {bundle, QStringLiteral("App"), title, 7u, QDateTime::fromSecsSinceEpoch(0, Qt::UTC)};
}
// The Chrome and Firefox Meet titles differ, one with a hyphen and one with an en dash, yet both
// count as the same handler.
const MeetingWindowData kMeetInChrome = window(QStringLiteral("com.google.Chrome"), QStringLiteral("Meet - abc-defg-hij"));
const MeetingWindowData kMeetInFirefox = window(QStringLiteral("org.mozilla.firefox"), QStringLiteral("Meet – xyz"));
const MeetingWindowData kZoomDesktop = window(QStringLiteral("us.zoom.xos"), QStringLiteral("Zoom Meeting"));
// Same title as the desktop Zoom window but a different bundle, to keep desktop and browser apart.
const MeetingWindowData kZoomInBrave = window(QStringLiteral("com.brave.Browser"), QStringLiteral("Zoom Meeting"));
constexpr qint64 kSecond = 1000;
} // namespace

class IgnoredMeetingsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void declinedDetectionHoldsBackTheHandler();
    void desktopAndBrowserHandlersAreApart();
    void expiryIsExclusive_data();
    void expiryIsExclusive();
    void userEndedCooldownByApplicationAndTitle();
    void logLines();
    void unrecognisedWindowsAreKeptByBundle();
    void calendarEvents();
    void suppressedEndDetection();
    void clearAllDropsEverything();
};

void IgnoredMeetingsTest::declinedDetectionHoldsBackTheHandler()
{
    FakeClock clock;
    IgnoredMeetingsHelper helper(clock);
    helper.dismissWindow(kMeetInChrome);
    QVERIFY(helper.shouldIgnoreWindow(kMeetInChrome));
    // A dismissal is keyed by handler, not by window, so dismissing Meet in Chrome also holds back
    // Meet in Firefox.
    QVERIFY(helper.shouldIgnoreWindow(kMeetInFirefox)); // any browser, any title
    QVERIFY(!helper.shouldIgnoreWindow(kZoomDesktop));
    // Held at 1,799 seconds; one more second reaches the 1,800-second expiry, which already counts
    // as expired.
    clock.advance(1'799 * kSecond);
    QVERIFY(helper.shouldIgnoreWindow(kMeetInFirefox));
    clock.advance(kSecond);
    QVERIFY(!helper.shouldIgnoreWindow(kMeetInChrome));
    // A repeated dismissal moves the expiry.
    helper.dismissWindow(kMeetInChrome);
    // Trace: dismissed again at t=1,800 s, expiring at 3,600 s; dismissed once more at t=2,800 s,
    // expiring at 4,600 s; so at t=3,800 s it is still held.
    clock.advance(1'000 * kSecond);
    helper.dismissWindow(kMeetInChrome);
    clock.advance(1'000 * kSecond);
    QVERIFY(helper.shouldIgnoreWindow(kMeetInChrome));
}

void IgnoredMeetingsTest::desktopAndBrowserHandlersAreApart()
{
    FakeClock clock;
    IgnoredMeetingsHelper helper(clock);
    helper.dismissWindow(kZoomDesktop);
    QVERIFY(helper.shouldIgnoreWindow(kZoomDesktop));
    QVERIFY(!helper.shouldIgnoreWindow(kZoomInBrave));
    // Empties the list so the second half starts from the browser dismissal alone.
    helper.clearAll();
    helper.dismissWindow(kZoomInBrave);
    QVERIFY(!helper.shouldIgnoreWindow(kZoomDesktop));
    QVERIFY(helper.shouldIgnoreWindow(kZoomInBrave));
}

void IgnoredMeetingsTest::expiryIsExclusive_data()
{
    QTest::addColumn<int>("kind"); // 0 dismissal, 1 user-ended, 2 calendar
    QTest::addColumn<qint64>("duration");
    // Durations in seconds: 1,800 for a dismissal, 3,600 for a user-ended cooldown, 86,400 for a
    // declined calendar event.
    QTest::newRow("dismissed detection") << 0 << qint64(1'800);
    QTest::newRow("user-ended cooldown") << 1 << qint64(3'600);
    QTest::newRow("declined calendar event") << 2 << qint64(86'400);
}

void IgnoredMeetingsTest::expiryIsExclusive()
{
    QFETCH(int, kind);
    QFETCH(qint64, duration);
    FakeClock clock;
    IgnoredMeetingsHelper helper(clock);
    const auto add = [&] {
        if (kind == 0)
            helper.dismissWindow(kZoomDesktop);
        else if (kind == 1)
            helper.addUserEndedCooldown(kZoomDesktop);
        else
            helper.dismissCalendarEvent(QStringLiteral("evt"));
    };
    const auto held = [&] {
        return kind == 2 ? helper.isCalendarEventDismissed(QStringLiteral("evt")) : helper.shouldIgnoreWindow(kZoomDesktop);
    };
    add();
    // One clock unit before expiry, e.g. 1,800 × 1,000 − 1 = 1,799,999 for a dismissal.
    clock.advance(duration * kSecond - 1);
    QVERIFY(held());
    clock.advance(1); // the very moment of expiry counts as expired
    QVERIFY(!held());
    // Going back ten seconds would fall inside the window again if the entry were only compared
    // with the clock, so "not held" shows the expired entry was dropped.
    clock.advance(-10 * kSecond); // the entry is gone, not merely out of date
    QVERIFY(!held());
}

void IgnoredMeetingsTest::userEndedCooldownByApplicationAndTitle()
{
    FakeClock clock;
    IgnoredMeetingsHelper helper(clock);
    helper.addUserEndedCooldown(kZoomDesktop);
    // The cooldown matches application and title together, as the key "bundle:title" shows.
    QVERIFY(helper.shouldIgnoreWindow(window(QStringLiteral("us.zoom.xos"), QStringLiteral("Zoom Meeting"))));
    QVERIFY(!helper.shouldIgnoreWindow(window(QStringLiteral("us.zoom.xos"), QStringLiteral("Zoom Webinar"))));
    QVERIFY(!helper.shouldIgnoreWindow(kZoomInBrave)); // same title, other application
    QCOMPARE(IgnoredMeetingsHelper::userEndedKey(kZoomDesktop), QStringLiteral("us.zoom.xos:Zoom Meeting"));
}

void IgnoredMeetingsTest::logLines()
{
    // A fixed start of 08:00 UTC, so the one-hour cooldown expires at 09:00 as the expected line
    // says.
    FakeClock clock(QDateTime(QDate(2027, 1, 15), QTime(8, 0), Qt::UTC));
    IgnoredMeetingsHelper helper(clock);
    DiagnosticCapture diagnostics;
    QVERIFY(!helper.shouldIgnoreWindow(kZoomDesktop));
    // A check with no cooldown stored writes only the "Checking" line.
    QCOMPARE(diagnostics.lines(),
             QStringList{QStringLiteral("🔄 IgnoredMeetingsHelper: Checking user-ended meetings cooldown for us.zoom.xos:Zoom Meeting")});

    diagnostics.clear();
    helper.addUserEndedCooldown(kZoomDesktop);
    QCOMPARE(diagnostics.lines(), QStringList{QStringLiteral("🔄 IgnoredMeetingsHelper: Adding user-ended meeting cooldown for "
                                                             "us.zoom.xos:Zoom Meeting - expires at 2027-01-15 09:00:00 +0000")});

    // An expired cooldown is still reported once before it goes.
    clock.advance(3'600 * kSecond);
    diagnostics.clear();
    // At the exact expiry the entry is still found and reported, yet the window is not held back.
    QVERIFY(!helper.shouldIgnoreWindow(kZoomDesktop));
    QCOMPARE(diagnostics.lines(),
             (QStringList{QStringLiteral("🔄 IgnoredMeetingsHelper: Checking user-ended meetings cooldown for us.zoom.xos:Zoom Meeting"),
                          QStringLiteral("🔄 IgnoredMeetingsHelper: User-ended meeting cooldown found for us.zoom.xos:Zoom Meeting"
                                         " - expires at 2027-01-15 09:00:00 +0000")}));
    diagnostics.clear();
    // Only the "Checking" line now: the entry reported last time has gone.
    QVERIFY(!helper.shouldIgnoreWindow(kZoomDesktop));
    QCOMPARE(diagnostics.lines().size(), 1);

    // A dismissed window is held back before the cooldown is looked at: nothing is written.
    helper.dismissWindow(kZoomDesktop);
    diagnostics.clear();
    // The dismissal matches first, so the cooldown lookup and its lines never happen.
    QVERIFY(helper.shouldIgnoreWindow(kZoomDesktop));
    QVERIFY(diagnostics.lines().isEmpty());
}

void IgnoredMeetingsTest::unrecognisedWindowsAreKeptByBundle()
{
    const MeetingWindowData notes = window(QStringLiteral("x11.wmclass.notes"), QStringLiteral("Notes"));
    // A window no platform recognises is keyed by its bundle; a recognised Meet window is keyed by
    // the platform name.
    QCOMPARE(IgnoredMeetingsHelper::windowDismissalKey(notes), QStringLiteral("x11.wmclass.notes"));
    QCOMPARE(IgnoredMeetingsHelper::windowDismissalKey(kMeetInFirefox), QStringLiteral("Google Meet"));
    FakeClock clock;
    IgnoredMeetingsHelper helper(clock);
    helper.dismissWindow(notes);
    // Same bundle, other title: still held, because the key is the bundle alone.
    QVERIFY(helper.shouldIgnoreWindow(window(QStringLiteral("x11.wmclass.notes"), QStringLiteral("Other"))));
    QVERIFY(!helper.shouldIgnoreWindow(kMeetInChrome));
}

void IgnoredMeetingsTest::calendarEvents()
{
    FakeClock clock;
    IgnoredMeetingsHelper helper(clock);
    helper.dismissCalendarEvent(QStringLiteral("a"));
    QVERIFY(helper.isCalendarEventDismissed(QStringLiteral("a")));
    QVERIFY(!helper.isCalendarEventDismissed(QStringLiteral("b")));
}

void IgnoredMeetingsTest::suppressedEndDetection()
{
    FakeClock clock;
    IgnoredMeetingsHelper helper(clock);
    const QUuid meeting = QUuid::createUuid();
    QVERIFY(!helper.isEndDetectionSuppressed(meeting));
    helper.suppressEndDetection(meeting);
    QVERIFY(helper.isEndDetectionSuppressed(meeting));
    // Suppression is per meeting id; another id is unaffected.
    QVERIFY(!helper.isEndDetectionSuppressed(QUuid::createUuid()));
    helper.resumeEndDetection(meeting);
    QVERIFY(!helper.isEndDetectionSuppressed(meeting));
    // Resuming an id that is not suppressed leaves the helper as it was.
    helper.resumeEndDetection(meeting); // nothing to remove
}

void IgnoredMeetingsTest::clearAllDropsEverything()
{
    FakeClock clock;
    IgnoredMeetingsHelper helper(clock);
    const QUuid meeting = QUuid::createUuid();
    helper.dismissWindow(kMeetInChrome);
    helper.addUserEndedCooldown(kZoomDesktop);
    helper.dismissCalendarEvent(QStringLiteral("evt"));
    helper.suppressEndDetection(meeting);
    // One call empties all four kinds: dismissals, cooldowns, calendar dismissals and
    // end-detection suppressions.
    helper.clearAll();
    QVERIFY(!helper.shouldIgnoreWindow(kMeetInChrome));
    QVERIFY(!helper.shouldIgnoreWindow(kZoomDesktop));
    QVERIFY(!helper.isCalendarEventDismissed(QStringLiteral("evt")));
    QVERIFY(!helper.isEndDetectionSuppressed(meeting));
}

QTEST_GUILESS_MAIN(IgnoredMeetingsTest)
#include "ignored_meetings_test.moc"
