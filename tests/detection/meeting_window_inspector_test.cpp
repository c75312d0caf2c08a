// The window inspector on a fake window list: which window is the frontmost usable one, when it
// is a meeting, and whether a window seen earlier still exists.
#include "detection/meeting_window_inspector.h"
#include "platform/clock/clock.h"
#include "platform/windows/fake_window_system.h"
#include "support/diagnostic_capture.h"
#include "support/task_runner.h"

#include <QtTest>

namespace {
// Two known applications and one that maps to an "x11.wmclass." identifier, which no rule accepts.
const WindowApplication kChromium{QStringLiteral("com.google.Chrome"), QStringLiteral("Chromium"), 100};
const WindowApplication kZoom{QStringLiteral("us.zoom.xos"), QStringLiteral("Zoom"), 200};
const WindowApplication kTerminal{QStringLiteral("x11.wmclass.xterm"), QStringLiteral("XTerm"), 300};

// Every window has the same geometry. onScreen false stands for a minimised window in these tests.
WindowInfo window(WindowId id, const WindowApplication &owner, const QString &title, bool onScreen = true)
{
    return {id, title, owner, QRect(0, 0, 800, 600), onScreen};
}

// The fake clock and fake window list feed the inspector. Members are built in declaration order,
// so windows and clock exist before the inspector receives them.
struct Inspection
{
    FakeClock clock;
    FakeWindowSystem windows;
    MeetingWindowInspector inspector{windows, clock};

    // A task that yields no value collapses to nullopt, the same as "no window".
    std::optional<MeetingWindowData> current() { return TestTasks::run(inspector.currentWindowData()).value.value_or(std::nullopt); }
    std::optional<MeetingWindowData> meeting() { return TestTasks::run(inspector.currentMeetingWindow()).value.value_or(std::nullopt); }
    WindowPresence exists(quint32 id, const QString &bundle)
    {
        // A task that yields no value reads as unknown, the same as a failed listing.
        return TestTasks::run(inspector.windowExists(id, bundle)).value.value_or(WindowPresence::unknown);
    }
};
} // namespace

class MeetingWindowInspectorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void frontmostUsableWindowOfTheFrontmostApplication();
    void helperWindowsAreNotCandidates_data();
    void helperWindowsAreNotCandidates();
    void noFrontmostApplication();
    void onlyTheFrontmostWindowIsJudged();
    void meetingOfAnotherApplicationIsNeverReturned();
    void windowExists();
    void failedReads();
};

// Windows are taken in list order. Window 1 belongs to another application and window 2 is
// minimised, so window 3 wins over window 4.
void MeetingWindowInspectorTest::frontmostUsableWindowOfTheFrontmostApplication()
{
    Inspection inspection;
    inspection.windows.setFrontmostApplication(kChromium);
    inspection.windows.setWindows({
        window(1, kTerminal, QStringLiteral("shell")),
        window(2, kChromium, QStringLiteral("Inbox - Chromium"), false), // minimised
        window(3, kChromium, QStringLiteral("Meet - abc-defg-hij - Chromium")),
        window(4, kChromium, QStringLiteral("Docs - Chromium")),
    });
    const auto current = inspection.current();
    QVERIFY(current);
    QCOMPARE(current->windowID, std::optional<quint32>(3));
    QCOMPARE(current->bundleID, kChromium.bundleIdentifier);
    QCOMPARE(current->appName, QStringLiteral("Chromium"));
    // The title is taken from the fake clock's present time.
    QCOMPARE(current->title, QStringLiteral("Meet - abc-defg-hij")); // without the browser's name
    QCOMPARE(current->firstSeenAt, inspection.clock.now());
    // One call reads the window list exactly once.
    QCOMPARE(inspection.windows.listingCount(), 1);
}

// Each title here marks a helper window that is never a candidate.
void MeetingWindowInspectorTest::helperWindowsAreNotCandidates_data()
{
    QTest::addColumn<QString>("title");
    QTest::newRow("untitled") << QString();
    QTest::newRow("Item-0") << QStringLiteral("Item-0");
    QTest::newRow("Item") << QStringLiteral("Item");
    QTest::newRow("StatusIndicator") << QStringLiteral("StatusIndicator");
    QTest::newRow("_Overlay") << QStringLiteral("_Overlay");
}

void MeetingWindowInspectorTest::helperWindowsAreNotCandidates()
{
    QFETCH(QString, title);
    Inspection inspection;
    inspection.windows.setFrontmostApplication(kZoom);
    inspection.windows.setWindows({window(1, kZoom, title)});
    // A lone helper window gives no current window.
    QVERIFY(!inspection.current());
    // Behind it, a usable window is found.
    inspection.windows.setWindows({window(1, kZoom, title), window(2, kZoom, QStringLiteral("Zoom Meeting"))});
    QCOMPARE(inspection.current()->windowID, std::optional<quint32>(2));
    // "Items" and "_" only at the start: these are ordinary titles.
    inspection.windows.setWindows({window(3, kZoom, QStringLiteral("Itemised bill_"))});
    // Matching is on whole titles or prefixes only, so a title that merely starts with "Item" or
    // ends with "_" is ordinary.
    QCOMPARE(inspection.current()->windowID, std::optional<quint32>(3));
}

// Without a frontmost application there is no current window.
void MeetingWindowInspectorTest::noFrontmostApplication()
{
    Inspection inspection;
    inspection.windows.setWindows({window(1, kZoom, QStringLiteral("Zoom Meeting"))});
    QVERIFY(!inspection.current());
    QCOMPARE(inspection.windows.listingCount(), 0); // nothing is read without a frontmost application
    // A frontmost application with an empty bundle identifier also gives no current window.
    inspection.windows.setFrontmostApplication(WindowApplication{QString(), QStringLiteral("nameless"), 9});
    QVERIFY(!inspection.current());
}

// Only the first usable window of the frontmost application is judged, so a meeting behind it is
// not returned.
void MeetingWindowInspectorTest::onlyTheFrontmostWindowIsJudged()
{
    Inspection inspection;
    inspection.windows.setFrontmostApplication(kChromium);
    // A settings window in front of the meeting tab's window.
    inspection.windows.setWindows({window(5, kChromium, QStringLiteral("Settings - Chromium")),
                                   window(6, kChromium, QStringLiteral("Meet - abc - Chromium"))});
    // The settings window is current once " - Chromium" is removed, and it is no meeting.
    QCOMPARE(inspection.current()->title, QStringLiteral("Settings"));
    QVERIFY(!inspection.meeting());
    inspection.windows.setWindows({window(6, kChromium, QStringLiteral("Meet - abc - Chromium")),
                                   window(5, kChromium, QStringLiteral("Settings - Chromium"))});
    const auto meeting = inspection.meeting();
    QVERIFY(meeting);
    QCOMPARE(meeting->windowID, std::optional<quint32>(6));
}

// The frontmost application decides, even though a Zoom meeting window comes earlier in the list.
void MeetingWindowInspectorTest::meetingOfAnotherApplicationIsNeverReturned()
{
    Inspection inspection;
    inspection.windows.setFrontmostApplication(kTerminal);
    inspection.windows.setWindows({window(1, kZoom, QStringLiteral("Zoom Meeting")), window(2, kTerminal, QStringLiteral("shell"))});
    QCOMPARE(inspection.current()->windowID, std::optional<quint32>(2));
    QVERIFY(!inspection.meeting());
}

// A window exists only if its id and bundle both match and it is on screen. No frontmost
// application is needed.
void MeetingWindowInspectorTest::windowExists()
{
    Inspection inspection;
    inspection.windows.setWindows({window(1, kZoom, QStringLiteral("Zoom Meeting")),
                                   window(2, kZoom, QStringLiteral("Zoom Meeting"), false)});
    const QString zoom = kZoom.bundleIdentifier;
    QCOMPARE(inspection.exists(1, zoom), WindowPresence::onScreen);
    QCOMPARE(inspection.exists(2, zoom), WindowPresence::gone); // minimised
    // The id matches, but under another bundle the window reads as gone.
    QCOMPARE(inspection.exists(1, kChromium.bundleIdentifier), WindowPresence::gone);
    QCOMPARE(inspection.exists(9, zoom), WindowPresence::gone);
    // A new title is still the same window.
    inspection.windows.setWindows({window(1, kZoom, QStringLiteral("Zoom Webinar"))});
    // The title plays no part in the existence check.
    QCOMPARE(inspection.exists(1, zoom), WindowPresence::onScreen);
}

// A list that cannot be read is no answer: neither "no meeting window" being acted on, nor
// "the window is gone".
void MeetingWindowInspectorTest::failedReads()
{
    Inspection inspection;
    inspection.windows.setFrontmostApplication(kZoom);
    inspection.windows.setWindows({window(1, kZoom, QStringLiteral("Zoom Meeting"))});
    // Every listing fails from here on, with this message.
    inspection.windows.setFailure(QStringLiteral("The window manager lists no windows"));
    // Created before the calls, so it records both failure lines.
    DiagnosticCapture diagnostics;
    QVERIFY(!inspection.meeting());
    // unknown, not gone, so a caller does not treat the window as closed.
    QCOMPARE(inspection.exists(1, kZoom.bundleIdentifier), WindowPresence::unknown);
    // One line per failed call, in call order, each ending with the failure text.
    QCOMPARE(diagnostics.lines(),
             (QStringList{QStringLiteral("❌ MeetingWindowInspector: Failed to get current window data: The window manager lists no windows"),
                          QStringLiteral("❌ MeetingWindowInspector: Failed to check window existence: The window manager lists no windows")}));
}

// Runs the tests under a QCoreApplication, without a GUI application.
QTEST_GUILESS_MAIN(MeetingWindowInspectorTest)
#include "meeting_window_inspector_test.moc"
