// The overlay's placement on two screens side by side (left 1280 by 800 at the origin, the primary;
// right 1920 by 1080 beside it), its remembered origins, and dragging the panel by a view.
#include "overlay/overlay_drag_helper.h"
#include "overlay/overlay_panel.h"
#include "overlay/overlay_placement.h"
#include "platform/windows/bundle_identifiers.h"
#include "support/fake_window_system.h"
#include "session/active_meeting_data.h"
#include "support/task_runner.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QtTest>

namespace {

// Window number that meetingIn gives the meeting and windowAt gives a frame by default, so a
// default meeting and window match.
constexpr WindowId kMeetingWindow = 42;
// The two screens' available areas, side by side with no gap; initTestCase checks that the
// environment offers exactly these, and every expected frame below is worked out from them.
const QRect kLeft(0, 0, 1280, 800);
const QRect kRight(1280, 0, 1920, 1080);

// Builds a meeting that started from a window of the given application; passing std::nullopt as
// windowId leaves the meeting without a window number.
ActiveMeetingData meetingIn(const QString &bundleIdentifier, std::optional<WindowId> windowId = kMeetingWindow)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return ActiveMeetingData::windowStart({bundleIdentifier, QStringLiteral("App"), QStringLiteral("Call"), windowId, now},
                                          MeetingPlatform::other, now);
}

// A visible window of the given application at the given frame; an id other than kMeetingWindow
// makes it a window other than the meeting's.
WindowInfo windowAt(const QString &bundleIdentifier, const QRect &frame, WindowId id = kMeetingWindow)
{
    return {id, QStringLiteral("Call"), WindowApplication{bundleIdentifier, QStringLiteral("App"), std::nullopt}, frame, true};
}

// Runs the placement task to its end; an outcome without a value gives an empty QRect, which fails
// any comparison with the frames expected here.
QRect wait(QCoro::Task<QRect> task)
{
    const TestTasks::Outcome<QRect> outcome = TestTasks::run(std::move(task));
    return outcome.value.value_or(QRect());
}

// Sends a left-button event to the handle, at a point of the desktop.
void sendMouse(QWidget &handle, QEvent::Type type, QPoint global)
{
    // The left button counts as held on the press and during moves, but no longer on the release.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    // A move changes no button, so it names none; the press and the release name the left button.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    // The local position is mapped from the global one, so both describe the same point of the
    // desktop.
    QMouseEvent event(type, QPointF(handle.mapFromGlobal(global)), QPointF(global), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&handle, &event);
}

} // namespace

// Lets QTest hold MeetingViewMode in a data column.
Q_DECLARE_METATYPE(MeetingViewMode)

class OverlayPlacementTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pillBesideTheMeetingWindow_data();
    void pillBesideTheMeetingWindow();
    void framesWithoutAWindowListUseThePrimaryScreen();
    void rememberedOriginsStayUntilCleared();
    void rememberedOriginsComeBackOnScreen();
    void keptInside_data();
    void keptInside();
    void dragMovesThePanelAndRemembersItOnce_data();
    void dragMovesThePanelAndRemembersItOnce();
};

// Fails early when the screens differ from kLeft and kRight with the left as primary, since every
// other test's numbers assume that layout.
void OverlayPlacementTest::initTestCase()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    QCOMPARE(screens.size(), 2);
    QCOMPARE(screens.at(0)->availableGeometry(), kLeft);
    QCOMPARE(screens.at(1)->availableGeometry(), kRight);
    QCOMPARE(QGuiApplication::primaryScreen(), screens.at(0));
}

void OverlayPlacementTest::pillBesideTheMeetingWindow_data()
{
    QTest::addColumn<QString>("bundleIdentifier");
    QTest::addColumn<QRect>("windowFrame");
    QTest::addColumn<QRect>("pill");
    QTest::addColumn<QRect>("prompt");
    QTest::addColumn<QRect>("instantAnswer");

    // x = 3200 - 224 = 2976, so the 204-wide pill ends 20 px short of the right screen's edge at
    // 3200; each row moves it down by its application's offset: 300 for the browsers, 120 for
    // Zoom, 90 for Teams, 20 for other applications.
    const QRect pillRight(kRight.right() + 1 - 224, 0, 204, 72);
    // The 380-wide prompt also ends 20 px short of the screen's edge and sits 40 px below its top,
    // whatever the application.
    const QRect promptRight(kRight.right() + 1 - 400, 40, 380, 220);
    // kRight.center().x() is (1280 + 3199) / 2 = 2239, so the 632-wide answer starts at 2240 - 316
    // = 1924 and is centred on 2240; on the left screen the centre is 640, giving 324.
    const QRect answerRight(kRight.center().x() + 1 - 316, 10, 632, 700);
    const QRect answerLeft(640 - 316, 10, 632, 700);
    // The window spans x 1200 to 1999 with its centre at x 1600 on the right screen, so the pill
    // goes there although the window also touches the left one.
    QTest::newRow("browser, centre on the right") << QString::fromLatin1(BundleIdentifiers::kChrome) << QRect(1200, 100, 800, 600)
                                                  << pillRight.translated(0, 300) << promptRight << answerRight;
    QTest::newRow("Zoom on the right") << QString::fromLatin1(BundleIdentifiers::kZoom) << QRect(2000, 200, 600, 400)
                                       << pillRight.translated(0, 120) << promptRight << answerRight;
    QTest::newRow("Teams on the right") << QString::fromLatin1(BundleIdentifiers::kTeams) << QRect(2000, 200, 600, 400)
                                        << pillRight.translated(0, 90) << promptRight << answerRight;
    // A window on the left screen puts the pill at 1280 - 224 = 1056, with the same Teams offset
    // of 90.
    QTest::newRow("classic Teams on the left") << QString::fromLatin1(BundleIdentifiers::kTeamsClassic) << QRect(100, 100, 600, 400)
                                               << QRect(1280 - 224, 90, 204, 72) << QRect(1280 - 400, 40, 380, 220) << answerLeft;
    // The window's centre, (1700, 1100), lies below both screens, the right one ending at y 1079,
    // yet its frame overlaps the right screen, which is the one chosen.
    QTest::newRow("other app, centre below both, overlapping the right")
        << QStringLiteral("x11.wmclass.call") << QRect(1500, 900, 400, 400) << pillRight.translated(0, 20) << promptRight
        << answerRight;
    // A frame wholly at negative coordinates touches no screen, so the primary left screen is used
    // and the browser offset of 300 still applies.
    QTest::newRow("browser window on no screen: the primary, browser gap")
        << QString::fromLatin1(BundleIdentifiers::kFirefox) << QRect(-900, -900, 400, 400) << QRect(1280 - 224, 300, 204, 72)
        << QRect(1280 - 400, 40, 380, 220) << answerLeft;
}

void OverlayPlacementTest::pillBesideTheMeetingWindow()
{
    QFETCH(QString, bundleIdentifier);
    QFETCH(QRect, windowFrame);
    QFETCH(QRect, pill);
    QFETCH(QRect, prompt);
    QFETCH(QRect, instantAnswer);

    FakeWindowSystem windows;
    // Another window of the application comes first: the meeting's own number decides.
    windows.setWindows({windowAt(bundleIdentifier, QRect(10, 10, 100, 100), 7), windowAt(bundleIdentifier, windowFrame)});
    OverlayPlacement placement(windows);
    const ActiveMeetingData meeting = meetingIn(bundleIdentifier);
    // The prompt is asked for first so that the next check shows it left no remembered origin
    // behind.
    QCOMPARE(wait(placement.promptFrame(meeting, QSize(380, 220))), prompt);
    QVERIFY(!placement.assistantPosition()); // a prompt remembers nothing
    // Asking for the pill's frame stores its origin; the answer's frame does the same for its own.
    QCOMPARE(wait(placement.assistantFrame(meeting)), pill);
    QCOMPARE(placement.assistantPosition(), pill.topLeft());
    QCOMPARE(wait(placement.instantAnswerFrame(meeting)), instantAnswer);
    QCOMPARE(placement.instantAnswerPosition(), instantAnswer.topLeft());
}

void OverlayPlacementTest::framesWithoutAWindowListUseThePrimaryScreen()
{
    FakeWindowSystem windows;
    windows.setWindows({windowAt(QString::fromLatin1(BundleIdentifiers::kBrave), QRect(2000, 100, 800, 600))});
    windows.setFailure(QStringLiteral("no window manager"));
    OverlayPlacement placement(windows);
    // The gap still follows the meeting's application.
    QCOMPARE(wait(placement.assistantFrame(meetingIn(QString::fromLatin1(BundleIdentifiers::kBrave)))),
             QRect(1280 - 224, 300, 204, 72));
    // With the list still failing and no meeting, the prompt goes to the primary screen: 1280 -
    // 350 - 20 = 910, 40 px down.
    QCOMPARE(wait(placement.promptFrame(std::nullopt, QSize(350, 140))), QRect(1280 - 370, 40, 350, 140));
    // Without a number, the application's first window on screen is the meeting's.
    windows.setFailure(std::nullopt);
    // The Brave window at x 2000 is on the right screen, so the prompt starts at 3200 - 370 =
    // 2830.
    QCOMPARE(wait(placement.promptFrame(meetingIn(QString::fromLatin1(BundleIdentifiers::kBrave), std::nullopt), QSize(350, 140))),
             QRect(kRight.right() + 1 - 370, 40, 350, 140));
}

void OverlayPlacementTest::rememberedOriginsStayUntilCleared()
{
    FakeWindowSystem windows;
    const QString zoom = QString::fromLatin1(BundleIdentifiers::kZoom);
    windows.setWindows({windowAt(zoom, QRect(100, 100, 600, 400))});
    OverlayPlacement placement(windows);
    const QRect first = wait(placement.assistantFrame(meetingIn(zoom)));
    // The Zoom window lies on the left screen: 1280 - 224 = 1056, 120 px down for Zoom.
    QCOMPARE(first, QRect(1280 - 224, 120, 204, 72));

    // The meeting window moves to the other screen: the pill stays where it was put.
    windows.setWindows({windowAt(zoom, QRect(2000, 100, 600, 400))});
    QCOMPARE(wait(placement.assistantFrame(meetingIn(zoom))), first);
    // A remembered origin replaces the one that the first frame stored.
    placement.rememberPosition(MeetingViewMode::assistant, QPoint(1500, 500));
    // The hidden mode's origin must not touch the pill's, as the next frame, still at (1500, 500),
    // shows.
    placement.rememberPosition(MeetingViewMode::hidden, QPoint(1, 1));
    QCOMPARE(wait(placement.assistantFrame(meetingIn(zoom))), QRect(1500, 500, 204, 72));
    placement.rememberPosition(MeetingViewMode::instantAnswer, QPoint(1400, 100));
    // The remembered answer frame, x 1400 to 2031 and y 100 to 799, fits wholly on the right
    // screen, so it is used as it is.
    QCOMPARE(wait(placement.instantAnswerFrame(meetingIn(zoom))), QRect(1400, 100, 632, 700));

    placement.clearPositions();
    QVERIFY(!placement.assistantPosition() && !placement.instantAnswerPosition());
    // With nothing remembered, the frame is worked out again from the window, now on the right
    // screen: 2976, with the Zoom offset of 120.
    QCOMPARE(wait(placement.assistantFrame(meetingIn(zoom))), QRect(kRight.right() + 1 - 224, 120, 204, 72));
}

void OverlayPlacementTest::rememberedOriginsComeBackOnScreen()
{
    FakeWindowSystem windows;
    OverlayPlacement placement(windows);
    // Dragged onto a third monitor, since unplugged: the nearest screen, inside its area.
    placement.rememberPosition(MeetingViewMode::assistant, QPoint(3500, 300));
    // x 3500 is past the right screen's end at 3200, so the pill is pulled back to 3200 - 204 =
    // 2996 with its y kept, flush with the edge rather than 20 px in.
    QCOMPARE(wait(placement.assistantFrame(std::nullopt)), QRect(kRight.right() + 1 - 204, 300, 204, 72));
    // What was remembered is kept: the monitor may come back.
    QCOMPARE(placement.assistantPosition(), QPoint(3500, 300));
    // The answer panel taller than the left screen keeps its top on it.
    placement.rememberPosition(MeetingViewMode::instantAnswer, QPoint(100, 400));
    // 400 + 700 = 1100 passes the left screen's bottom at 800 by 300, so the top moves up to 100.
    QCOMPARE(wait(placement.instantAnswerFrame(std::nullopt)), QRect(100, 100, 632, 700));
}

void OverlayPlacementTest::keptInside_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("expected");

    QTest::newRow("inside the left screen") << QRect(100, 100, 204, 72) << QRect(100, 100, 204, 72);
    // The frame spans both screens, but each of its points lies on one of them, so it is not moved
    // although no single screen holds it.
    QTest::newRow("across the seam, wholly on screens") << QRect(1200, 100, 204, 72) << QRect(1200, 100, 204, 72);
    // The frame pokes out below the left screen and into the right one; it is moved wholly into
    // the left screen, 24 px left and 52 px up, to x 1076 to 1279 and y 728 to 799.
    QTest::newRow("below the left screen, beside the right") << QRect(1100, 780, 204, 72) << QRect(1076, 728, 204, 72);
    // 1080 - 72 = 1008 puts the bottom on the right screen's last row.
    QTest::newRow("past the right screen's bottom") << QRect(2000, 1050, 204, 72) << QRect(2000, 1008, 204, 72);
    // Only x changes, since y 50 already lies on the left screen.
    QTest::newRow("mostly off the left edge") << QRect(-150, 50, 204, 72) << QRect(0, 50, 204, 72);
    // Only y moves, to the right screen's top; x 2500 already lies within that screen.
    QTest::newRow("far above both, nearer the right") << QRect(2500, -900, 204, 72) << QRect(2500, 0, 204, 72);
    // 3200 - 204 = 2996, flush with the right screen's edge.
    QTest::newRow("far right of everything") << QRect(9000, 500, 204, 72) << QRect(3200 - 204, 500, 204, 72);
}

void OverlayPlacementTest::keptInside()
{
    QFETCH(QRect, frame);
    QFETCH(QRect, expected);
    QCOMPARE(OverlayPlacement::keptInside(frame, {kLeft, kRight}), expected);
    // With no screens there is nothing to keep the frame inside, so it comes back unchanged.
    QCOMPARE(OverlayPlacement::keptInside(frame, {}), frame);
}

void OverlayPlacementTest::dragMovesThePanelAndRemembersItOnce_data()
{
    QTest::addColumn<MeetingViewMode>("mode");
    QTest::addColumn<QList<QPoint>>("moves"); // from the press, in order
    QTest::addColumn<QPoint>("moved");        // the panel's move at the release
    QTest::addColumn<bool>("clicked");

    // No move goes farther than 2 px from the press, so no drag starts, and the release counts as
    // a click that moves nothing.
    QTest::newRow("within 2 pixels: a click") << MeetingViewMode::assistant << QList<QPoint>{{1, 1}, {2, 0}} << QPoint() << true;
    // The panel moves by the pointer's whole offset from the press, (43, -20), not by the offset
    // from where the drag began at (3, 0).
    QTest::newRow("a drag keeps the pressed point under the pointer")
        << MeetingViewMode::assistant << QList<QPoint>{{3, 0}, {13, 5}, {43, -20}} << QPoint(43, -20) << false;
    // The first move already passes 2 px, so the drag starts with it.
    QTest::newRow("a first move far from the press")
        << MeetingViewMode::assistant << QList<QPoint>{{19, 1}, {-40, -30}} << QPoint(-40, -30) << false;
    // The last move, (1, 0), is within 2 px of the press, so the panel is left at the +30 it had
    // reached, and the release there is not a click.
    QTest::newRow("back within 2 pixels during a drag: stays")
        << MeetingViewMode::instantAnswer << QList<QPoint>{{10, 0}, {30, 0}, {1, 0}} << QPoint(30, 0) << false;
    // The hidden mode moves the panel like the others but stores no origin.
    QTest::newRow("hidden remembers nothing")
        << MeetingViewMode::hidden << QList<QPoint>{{10, 0}, {60, 40}} << QPoint(60, 40) << false;
}

void OverlayPlacementTest::dragMovesThePanelAndRemembersItOnce()
{
    QFETCH(MeetingViewMode, mode);
    QFETCH(QList<QPoint>, moves);
    QFETCH(QPoint, moved);
    QFETCH(bool, clicked);

    FakeWindowSystem windows;
    OverlayPlacement placement(windows);
    OverlayPanel panel;
    // The label is the drag handle, shown in the panel at a known frame so that the expected
    // origins follow from (1500, 300).
    auto *handle = new QLabel(QStringLiteral("drag me"));
    panel.show(handle, QRect(1500, 300, 204, 72));
    OverlayDragHelper drag(*handle, panel, placement, mode);
    QSignalSpy clicks(&drag, &OverlayDragHelper::clicked);
    QCOMPARE(handle->cursor().shape(), Qt::OpenHandCursor);

    // The press lands 20 px into the handle, given in desktop coordinates as sendMouse expects.
    const QPoint press = handle->mapToGlobal(QPoint(20, 20));
    sendMouse(*handle, QEvent::MouseButtonPress, press);
    for (const QPoint &move : moves) {
        sendMouse(*handle, QEvent::MouseMove, press + move);
        QVERIFY(!placement.assistantPosition() && !placement.instantAnswerPosition()); // nothing during the drag
    }
    // The closed hand shows only while a drag is under way; a click never switches to it.
    QCOMPARE(handle->cursor().shape(), clicked ? Qt::OpenHandCursor : Qt::ClosedHandCursor);
    sendMouse(*handle, QEvent::MouseButtonRelease, press + moves.last());

    // The shown origin plus the row's move, e.g. (1500, 300) + (43, -20) = (1543, 280).
    const QPoint origin = QPoint(1500, 300) + moved;
    QCOMPARE(panel.window()->pos(), origin);
    QCOMPARE(panel.frame(), QRect(origin, QSize(204, 72))); // the panel keeps the place it was dragged to
    // The clicked signal is emitted once for a click and never after a drag.
    QCOMPARE(clicks.size(), clicked ? 1 : 0);
    QCOMPARE(drag.isDragging(), false);
    QCOMPARE(handle->cursor().shape(), Qt::OpenHandCursor);
    // The answer's mode reads its own origin; the assistant and hidden modes read the pill's,
    // which hidden must leave empty.
    const std::optional<QPoint> remembered =
        mode == MeetingViewMode::instantAnswer ? placement.instantAnswerPosition() : placement.assistantPosition();
    QCOMPARE(remembered, clicked || mode == MeetingViewMode::hidden ? std::nullopt : std::optional<QPoint>(origin));
}

QTEST_MAIN(OverlayPlacementTest)
#include "tst_overlay_placement.moc"
