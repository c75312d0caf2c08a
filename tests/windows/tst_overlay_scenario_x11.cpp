// The in-meeting overlay as a user meets it on a real desktop (Xvfb with openbox, run at several
// screen sizes, with and without a compositing manager: see CMakeLists.txt): a browser meeting is
// detected, the prompt is answered, the pill's menu unfolds, the answer panel opens and refreshes
// and closes, the meeting-ended prompt comes and goes, the meeting ends from the pill and a new
// one starts; the pill takes two quick clicks on its menu button as two, is dropped partly off the
// screen and comes back onto it, and its menu unfolds near the bottom of the screen and folds
// back to where the pill was; a double click on the menu button of a pill at the bottom edge
// unfolds the menu and moves the pill up, and its second click, though it lands on a row, opens
// nothing. Runs at display scales 1, 2, 1.5 and 1.25, where Qt's coordinates are not
// the server's. After every step the panel's window is read back from the X server: its frame is
// the one its placement gives (in device pixels), it lies wholly on the screen, it is a window no
// window manager manages (so on every desktop, out of the taskbar and the pager) above all the
// managed ones, its shape holds only what it draws (and takes the pointer there and on the answer
// panel's whole header), and the meeting keeps the focus. Without a compositor the pixels
// around what the panel draws are the desktop's. The answer panel is dragged by its header with
// the real pointer, the pressed point under it; carried in one quick stroke it lands where the
// pointer lets go, and dropped near the bottom, closed and opened again from the pill's logo it
// comes back there (also under xfwm4 and metacity); its header shows as a strip, with a
// compositor too.
#include "detection/calendar_event_monitor.h"
#include "detection/ignored_meetings_helper.h"
#include "overlay/compositor_watch.h"
#include "overlay/instant_answer_view.h"
#include "overlay/meeting_assistant_view.h"
#include "overlay/meeting_overlay_controller.h"
#include "overlay/overlay_doubles.h"
#include "overlay/overlay_panel.h"
#include "overlay/overlay_placement.h"
#include "overlay/overlay_prompt_presenter.h"
#include "overlay_rig.h"
#include "platform/clock/timer.h"
#include "platform/windows/bundle_identifiers.h"
#include "platform/windows/x11_window_system.h"
#include "session/active_meeting_coordinator.h"
#include "support/animations.h"
#include "support/fake_appearance.h"
#include "support/fake_delay.h"
#include "support/screenshot.h"
#include "support/session_stack.h"
#include "support/shared_image_loader.h"
#include "support/task_runner.h"
#include "x11_client_process.h"
#include "x11_desktop.h"

#include <QAbstractButton>
#include <QDir>
#include <QPointer>
#include <QScreen>
#include <QStyleHints>
#include <QtTest>

#include <cmath>

using namespace X11Desktop;

namespace {

// Where to click a widget on the server.
QPoint centreOf(QWidget *widget)
{
    return onServer(widget->mapToGlobal(widget->rect().center()));
}

// Where to click the pill's row, `offset` from its glass's top-left corner, on the server.
QPoint onPill(const OverlayPanel &panel, const MeetingAssistantView *pill, QPoint offset)
{
    return onServer(panel.frame().topLeft() + pill->glassOrigin() + offset);
}

// Counts the times a widget is shown.
class ShowCounter : public QObject
{
public:
    explicit ShowCounter(QWidget *widget) { widget->installEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        shown += event->type() == QEvent::Show;
        return false;
    }
};

// The presses and releases of the pointer the application gets, as the server timed them (the
// press of a double click's second click comes also as a double click, at the same time).
class PointerLog : public QObject
{
public:
    struct Press
    {
        QObject *receiver;
        quint64 timestamp;
    };
    QList<Press> presses;
    int releases = 0;

    PointerLog() { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return false;
        const auto *mouse = static_cast<const QMouseEvent *>(event);
        if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            && (presses.isEmpty() || presses.last().timestamp != mouse->timestamp()))
            presses.append({watched, mouse->timestamp()});
        releases += event->type() == QEvent::MouseButtonRelease;
        return false;
    }
};

} // namespace

class OverlayScenarioX11Test : public QObject
{
    Q_OBJECT

    FakeAppearance m_appearance{ColorScheme::light};
    SharedImageLoader m_images;
    bool m_composited = false;
    QString m_scheme;
    quint32 m_meeting = 0; // the meeting's window, which keeps the focus throughout
    QRect m_meetingArea;   // where it and its decoration are: it draws nothing, what shows there varies

    // Checks the panel as the X server has it, and saves a grab of the whole screen.
    void checkPanel(Overlay &overlay, const QString &step, const QImage &desktop);
    void saveScreen(const QString &step);

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void theMeetingRoad_data();
    void theMeetingRoad();
    void theShapeFollowsTheCompositor();
    void aDoubleClickThatMovesThePillOpensNoRow();
    void theAnswerPanelMovesByItsHeader();
    void theAnswerComesBackWhereItWasDropped();
};

void OverlayScenarioX11Test::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "runs on an X server with openbox");
    // A desktop that is not black, so that black where the panel draws nothing would show.
    const uint32_t desktopColour = 0x3a6ea5;
    xcb_change_window_attributes(connection(), rootWindow(), XCB_CW_BACK_PIXEL, &desktopColour);
    xcb_clear_area(connection(), 0, rootWindow(), 0, 0, 0, 0);
    xcb_flush(connection());
    Q_INIT_RESOURCE(app_images);
    m_composited = qEnvironmentVariable("VERBALO_TEST_COMPOSITOR") == QLatin1String("composited");
    QTRY_COMPARE_WITH_TIMEOUT(CompositorWatch().isActive(), m_composited, kServerWait);
}

void OverlayScenarioX11Test::cleanupTestCase()
{
    const uint32_t black = 0;
    xcb_change_window_attributes(connection(), rootWindow(), XCB_CW_BACK_PIXEL, &black);
    xcb_clear_area(connection(), 0, rootWindow(), 0, 0, 0, 0);
    xcb_flush(connection());
}

void OverlayScenarioX11Test::saveScreen(const QString &step)
{
    const QString directory = qEnvironmentVariable("VERBALO_SCREENSHOT_DIR");
    if (directory.isEmpty())
        return;
    const QSize size = QGuiApplication::primaryScreen()->size() * displayScale();
    const QString name =
        QStringLiteral("overlay-%1x%2-%3-%4-%5.png")
            .arg(size.width())
            .arg(size.height())
            .arg(m_composited ? QStringLiteral("composited") : QStringLiteral("plain"), step, m_scheme);
    grabScreen().save(QDir(directory).filePath(name));
}

void OverlayScenarioX11Test::checkPanel(Overlay &overlay, const QString &step, const QImage &desktop)
{
    const QByteArray what = step.toUtf8();
    const xcb_window_t id = overlay.windowId();
    // The pill and the answers take their content's size (fitted a moment after a change); a
    // prompt takes the size its caller asked for.
    if (!overlay.prompts.promptWindow())
        QTRY_COMPARE_WITH_TIMEOUT(overlay.panel.frame().size(), OverlayPanel::contentSize(*overlay.panel.content()),
                                  kServerWait);
    // The frame the app gave the panel is the one it has on the screen (the server's, once the
    // window manager has it mapped), wholly on the screen.
    const QRect onServerFrame = onServer(overlay.panel.frame());
    QTRY_COMPARE_WITH_TIMEOUT(frameOnScreen(id), onServerFrame, kServerWait);
    // And it stays there: once the window manager has handled all that came before, nothing has
    // moved it on.
    QVERIFY2(windowManagerRoundTrip(), "the window manager does not answer");
    QCOMPARE(frameOnScreen(id), onServerFrame);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QVERIFY2(screen.contains(overlay.panel.frame()), what);
    // No window manager's: on every desktop, out of the taskbar, the pager and window cycling,
    // and above every window a window manager manages.
    QVERIFY2(isUnmanaged(id), what);
    QTRY_VERIFY2_WITH_TIMEOUT(isAboveManagedWindows(id), what, kServerWait);

    // Only what the panel draws takes the pointer, and without a compositor only that shows: looked
    // at once the panel is at rest (a menu's fade over), against what it draws then.
    QTRY_VERIFY2_WITH_TIMEOUT(activeAnimations(overlay.window()).isEmpty(),
                              qPrintable(step + QStringLiteral(": still animating")), kServerWait);
    const auto inputShapeDiffers = [&] { return shape(id, XCB_SHAPE_SK_INPUT) ^ overlay.panel.inputRegion(); };
    QTRY_VERIFY2_WITH_TIMEOUT(inputShapeDiffers().isEmpty(),
                              qPrintable(step
                                         + QStringLiteral(": the input shape differs in %1")
                                               .arg(QDebug::toString(inputShapeDiffers().boundingRect()))),
                              kServerWait);
    const QRegion visible = overlay.panel.visibleRegion();
    QVERIFY2(!visible.isEmpty(), what);
    const QRect whole(QPoint(0, 0), onServerFrame.size());
    QVERIFY2((shape(id, XCB_SHAPE_SK_BOUNDING) ^ (m_composited ? QRegion(whole) : visible)).isEmpty(), what);
    QVERIFY2(visible != QRegion(whole), what); // there is a clear margin to fall through

    saveScreen(step);
    if (!m_composited) {
        // Every pixel of the window's rectangle outside what it draws is the desktop's.
        const QImage shot = grabScreen();
        const QRegion clear = QRegion(whole) - visible - m_meetingArea.translated(-onServerFrame.topLeft());
        int differing = 0;
        for (const QRect &rect : clear) {
            for (int y = rect.top(); y <= rect.bottom(); ++y) {
                for (int x = rect.left(); x <= rect.right(); ++x) {
                    const QPoint point = onServerFrame.topLeft() + QPoint(x, y);
                    differing += shot.pixel(point) != desktop.pixel(point);
                }
            }
        }
        QVERIFY2(
            differing == 0,
            qPrintable(step + QStringLiteral(": %1 pixels around the panel are not the desktop's").arg(differing)));
    }
    QCOMPARE(activeWindow(), m_meeting);
}

void OverlayScenarioX11Test::theMeetingRoad_data()
{
    addColourSchemeRows();
}

void OverlayScenarioX11Test::theMeetingRoad()
{
    QFETCH(ColorScheme, scheme);
    m_appearance.setColorScheme(scheme);
    m_scheme = scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light");

    X11ClientProcess client;
    QVERIFY(client.isReady());
    const quint32 meeting =
        client.open(QStringLiteral("call"), QStringLiteral("google-chrome"), QStringLiteral("Google-chrome"),
                    QStringLiteral("Meet - Weekly sync - Google Chrome"));
    QVERIFY(meeting);
    m_meeting = meeting;
    m_meetingArea = frameOnRoot(meeting).adjusted(-8, -40, 8, 8);
    QVERIFY(client.act(QStringLiteral("activate"), QStringLiteral("call")));
    QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), meeting, kServerWait);
    const QImage desktop = grabScreen();
    QVERIFY(!desktop.isNull());

    Overlay overlay;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const int right = area.x() + area.width();

    // The detected meeting's prompt, top right.
    const MeetingWindowData window{QString::fromLatin1(BundleIdentifiers::kChrome), QStringLiteral("Google Chrome"),
                                   QStringLiteral("Meet - Weekly sync"), meeting, QDateTime::currentDateTimeUtc()};
    PromptActions actions;
    actions.onJoin = [&overlay, window] {
        TestTasks::run(overlay.coordinator.startMeetingFromWindow(window, MeetingPlatform::googleMeet));
    };
    overlay.prompts.showMeetingDetectionPrompt(
        ActiveMeetingData::windowStart(window, MeetingPlatform::googleMeet, QDateTime::currentDateTimeUtc()), actions);
    QTRY_VERIFY_WITH_TIMEOUT(overlay.prompts.promptWindow(), kServerWait);
    QCOMPARE(overlay.panel.frame(), QRect(right - 350 - 20, area.y() + 40, 350, 140));
    checkPanel(overlay, QStringLiteral("1-detected-prompt"), desktop);
    if (QTest::currentTestFailed())
        return;

    // "Activate Verbalo": the pill, its glass 20 in from the right and 300 down (a browser).
    auto *activate = overlay.prompts.promptWindow()->findChild<QAbstractButton *>(QStringLiteral("primaryButton"));
    QVERIFY(clickAt(centreOf(activate)));
    QTRY_VERIFY_WITH_TIMEOUT(overlay.shown<MeetingAssistantView>(), kServerWait);
    MeetingAssistantView *pill = overlay.shown<MeetingAssistantView>();
    overlay.transcription()->setTranscript({liveLine(QStringLiteral("What is our budget for the next quarter?"))});
    const QPoint glass(right - 204 - 20, area.y() + 300);
    QCOMPARE(overlay.panel.frame().topLeft() + pill->glassOrigin(), glass);
    QCOMPARE(overlay.panel.frame().size(), pill->size());
    checkPanel(overlay, QStringLiteral("2-pill"), desktop);
    if (QTest::currentTestFailed())
        return;
    const QRect pillFrame = overlay.panel.frame();

    // The menu unfolds below the row; the top-right corner stays.
    QVERIFY(clickAt(onServer(glass + QPoint(124, 26))));
    QTRY_VERIFY_WITH_TIMEOUT(pill->isMenuShown(), kServerWait);
    QTRY_VERIFY_WITH_TIMEOUT(overlay.panel.frame().height() > pillFrame.height() + 60, kServerWait);
    QCOMPARE(overlay.panel.frame().topRight(), pillFrame.topRight());
    checkPanel(overlay, QStringLiteral("3-menu"), desktop);
    if (QTest::currentTestFailed())
        return;

    // The logo opens the answer panel, centred 10 below the top, and it stays where it opened
    // however often it is refreshed.
    QVERIFY(clickAt(onServer(glass + QPoint(50, 26))));
    QTRY_VERIFY_WITH_TIMEOUT(overlay.shown<InstantAnswerView>(), kServerWait);
    InstantAnswerView *answers = overlay.shown<InstantAnswerView>();
    overlay.answerAll(1);
    QTRY_VERIFY_WITH_TIMEOUT(answers->answerAreaText().contains(QStringLiteral("round 1")), kServerWait);
    QTRY_COMPARE_WITH_TIMEOUT(overlay.panel.frame().width(), InstantAnswerView::kWidth, kServerWait);
    const QRect answerFrame = overlay.panel.frame();
    QCOMPARE(
        answerFrame.topLeft(),
        OverlayPlacement::onScreens(QRect(QPoint(area.x() + area.width() / 2 - 316, area.y() + 10), answerFrame.size()))
            .topLeft());
    checkPanel(overlay, QStringLiteral("4-answers"), desktop);
    if (QTest::currentTestFailed())
        return;
    for (int round = 2; round <= 3; ++round) {
        QVERIFY(clickAt(centreOf(answers->refreshButton())));
        QTRY_COMPARE_WITH_TIMEOUT(overlay.answers.callsOf(PendingAnswerCall::Kind::answer).size(), round, kServerWait);
        overlay.answerAll(round);
        QTRY_VERIFY_WITH_TIMEOUT(answers->answerAreaText().contains(QStringLiteral("round %1").arg(round)),
                                 kServerWait);
        QTRY_COMPARE_WITH_TIMEOUT(overlay.panel.frame().size(), OverlayPanel::contentSize(*overlay.panel.content()),
                                  kServerWait); // fitted to the new answer
        QCOMPARE(overlay.panel.frame().topRight(), answerFrame.topRight());
        checkPanel(overlay, QStringLiteral("%1-refreshed").arg(3 + round), desktop);
        if (QTest::currentTestFailed())
            return;
    }

    // "Close": the pill again where it was.
    QVERIFY(clickAt(centreOf(answers->closeButton())));
    QTRY_VERIFY_WITH_TIMEOUT(overlay.shown<MeetingAssistantView>(), kServerWait);
    QCOMPARE(overlay.panel.frame(), pillFrame);
    checkPanel(overlay, QStringLiteral("7-pill-again"), desktop);
    if (QTest::currentTestFailed())
        return;

    // "Did the meeting end?" at its own size, then "Continue tracking" brings the pill back.
    overlay.controller.showMeetingEndedPrompt();
    QTRY_VERIFY_WITH_TIMEOUT(overlay.prompts.promptWindow(), kServerWait);
    QCOMPARE(overlay.panel.frame(), QRect(right - 380 - 20, area.y() + 40, 380, 220));
    checkPanel(overlay, QStringLiteral("8-ended-prompt"), desktop);
    if (QTest::currentTestFailed())
        return;
    auto *keepGoing = overlay.prompts.promptWindow()->findChild<QAbstractButton *>(QStringLiteral("dismissButton"));
    QVERIFY(clickAt(centreOf(keepGoing)));
    QTRY_VERIFY_WITH_TIMEOUT(overlay.shown<MeetingAssistantView>(), kServerWait);
    QCOMPARE(overlay.panel.frame(), pillFrame);
    checkPanel(overlay, QStringLiteral("9-pill-continued"), desktop);
    if (QTest::currentTestFailed())
        return;

    // Two quick clicks on the menu button (40 ms apart) are two: the menu unfolds and folds.
    pill = overlay.shown<MeetingAssistantView>();
    const ShowCounter menuShows(pill->menu());
    const QPoint menuButton = onPill(overlay.panel, pill, QPoint(124, 26));
    QVERIFY(pointer({QStringLiteral("mousemove"), QString::number(menuButton.x()), QString::number(menuButton.y()),
                     QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                     QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("1")}));
    QTRY_VERIFY2_WITH_TIMEOUT(menuShows.shown == 1 && !pill->isMenuShown(),
                              qPrintable(QStringLiteral("shown %1 times, now %2")
                                             .arg(menuShows.shown)
                                             .arg(pill->isMenuShown() ? "unfolded" : "folded")),
                              5000);
    QTRY_VERIFY_WITH_TIMEOUT(activeAnimations(overlay.window()).isEmpty(), kServerWait); // the fold's fade over
    QVERIFY(!pill->isMenuShown());

    // Dragged by its logo into the bottom-right corner and dropped there, mostly off the screen:
    // it comes back wholly onto it, into the corner.
    const QPoint grip = onPill(overlay.panel, pill, QPoint(50, 26));
    const QPoint corner = onServer(area.bottomRight()) - QPoint(2, 2);
    QVERIFY(pointer({QStringLiteral("mousemove"), QString::number(grip.x()), QString::number(grip.y()),
                     QStringLiteral("mousedown"), QStringLiteral("1")}));
    // Step by step, the app following each step: the drag begins (the hand closes), then the
    // panel goes with the pointer before the next.
    QVERIFY(pointerTo(grip + QPoint(4, 4)));
    QTRY_COMPARE_WITH_TIMEOUT(pill->row()->cursor().shape(), Qt::ClosedHandCursor, kServerWait);
    for (int step = 1; step <= 4; ++step) {
        const QPoint before = overlay.panel.frame().topLeft();
        QVERIFY(pointerTo(grip + (corner - grip) * step / 4));
        QTRY_VERIFY_WITH_TIMEOUT(overlay.panel.frame().topLeft() != before, kServerWait);
    }
    QVERIFY(pointer({QStringLiteral("mouseup"), QStringLiteral("1")}));
    QTRY_COMPARE_WITH_TIMEOUT(overlay.panel.frame().bottomRight(), area.bottomRight(), kServerWait);
    QVERIFY(area.contains(overlay.panel.frame()));
    QVERIFY(!pill->isMenuShown()); // a drag is no click
    checkPanel(overlay, QStringLiteral("10-dropped-in-corner"), desktop);
    if (QTest::currentTestFailed())
        return;
    const QRect dropped = overlay.panel.frame();

    // Its menu unfolds there: the pill is shown pushed up, the menu on the screen...
    QVERIFY(clickAt(onPill(overlay.panel, pill, QPoint(124, 26))));
    QTRY_VERIFY_WITH_TIMEOUT(pill->isMenuShown(), kServerWait);
    QTRY_VERIFY_WITH_TIMEOUT(overlay.panel.frame().height() > dropped.height() + 60, kServerWait);
    QCOMPARE(overlay.panel.frame().bottom(), area.bottom());
    checkPanel(overlay, QStringLiteral("11-menu-near-the-bottom"), desktop);
    if (QTest::currentTestFailed())
        return;
    // ... and back where it was dropped when the menu folds.
    QVERIFY(clickAt(onPill(overlay.panel, pill, QPoint(124, 26))));
    QTRY_VERIFY_WITH_TIMEOUT(!pill->isMenuShown(), kServerWait);
    QTRY_COMPARE_WITH_TIMEOUT(overlay.panel.frame(), dropped, kServerWait);
    checkPanel(overlay, QStringLiteral("12-menu-folded"), desktop);
    if (QTest::currentTestFailed())
        return;

    // The pill's end control ends the meeting and takes the panel away; "Start Meeting" brings a
    // new pill, placed afresh (no meeting window: 20 down), with all its window hints again.
    QVERIFY(clickAt(onPill(overlay.panel, pill, QPoint(170, 26))));
    QTRY_VERIFY_WITH_TIMEOUT(!overlay.window()->isVisible(), kServerWait);
    QTRY_VERIFY_WITH_TIMEOUT(!overlay.coordinator.currentMeeting(), kServerWait);
    QVERIFY(TestTasks::run(overlay.coordinator.startManualMeeting(QStringLiteral("Manual Meeting"))).finished);
    QTRY_VERIFY_WITH_TIMEOUT(overlay.shown<MeetingAssistantView>(), kServerWait);
    QCOMPARE(overlay.panel.frame().topLeft() + overlay.shown<MeetingAssistantView>()->glassOrigin(),
             QPoint(right - 204 - 20, area.y() + 20));
    QVERIFY(client.act(QStringLiteral("activate"), QStringLiteral("call")));
    checkPanel(overlay, QStringLiteral("13-new-meeting-pill"), desktop);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(activeWindow(), meeting);
    overlay.panel.orderOut();
}

void OverlayScenarioX11Test::theShapeFollowsTheCompositor()
{
    if (m_composited)
        QSKIP("starts its own compositing manager on a desktop without one");
    OverlayPanel panel;
    auto *pill = new MeetingAssistantView({}, {}, {}, nullptr);
    panel.show(pill, QRect(QPoint(200, 200), OverlayPanel::contentSize(*pill)));
    const auto id = xcb_window_t(panel.window()->winId());
    const QRegion visible = panel.visibleRegion();
    QTRY_VERIFY_WITH_TIMEOUT((shape(id, XCB_SHAPE_SK_BOUNDING) ^ visible).isEmpty(), kServerWait);

    QProcess compositor;
    compositor.start(QStringLiteral("xcompmgr"), {});
    QVERIFY2(compositor.waitForStarted(), "xcompmgr (scripts/install.sh)");
    const QRegion whole(QRect(QPoint(0, 0), onServer(panel.frame()).size()));
    QTRY_VERIFY_WITH_TIMEOUT((shape(id, XCB_SHAPE_SK_BOUNDING) ^ whole).isEmpty(), kServerWait);
    QVERIFY((shape(id, XCB_SHAPE_SK_INPUT) ^ visible).isEmpty());

    compositor.terminate();
    QVERIFY(compositor.waitForFinished());
    QTRY_VERIFY_WITH_TIMEOUT((shape(id, XCB_SHAPE_SK_BOUNDING) ^ visible).isEmpty(), kServerWait);
    QVERIFY((shape(id, XCB_SHAPE_SK_INPUT) ^ visible).isEmpty());
    panel.orderOut();
}

void OverlayScenarioX11Test::aDoubleClickThatMovesThePillOpensNoRow()
{
    m_scheme = QStringLiteral("light");
    Overlay overlay; // its menu has "Meeting Prep" for a calendar event
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    overlay.placement.rememberPosition(MeetingViewMode::assistant, area.bottomRight()); // kept on the screen
    QVERIFY(TestTasks::run(overlay.coordinator.startManualMeeting(QStringLiteral("Manual Meeting"))).finished);
    QTRY_VERIFY_WITH_TIMEOUT(overlay.shown<MeetingAssistantView>(), kServerWait);
    MeetingAssistantView *pill = overlay.shown<MeetingAssistantView>();
    const QRect dropped = overlay.panel.frame();
    QCOMPARE(dropped.bottomRight(), area.bottomRight());
    const xcb_window_t id = overlay.windowId();
    QTRY_COMPARE_WITH_TIMEOUT(frameOnScreen(id), onServer(dropped), kServerWait);
    QAbstractButton *prep = pill->menu()->meetingPrepButton();
    const int doubleClickTime = QGuiApplication::styleHints()->mouseDoubleClickInterval();

    // A double click as a person makes it, 150 ms between the clicks, the application running
    // meanwhile. Only a second click after the panel moved lands on a row: on a busy machine the
    // panel may move later, and the second click folds the menu again; that try is repeated.
    const QPoint menuButton = onPill(overlay.panel, pill, QPoint(124, 26));
    bool landedOnARow = false;
    for (int attempt = 1; attempt <= 3 && !landedOnARow; ++attempt) {
        QTRY_COMPARE_WITH_TIMEOUT(frameOnScreen(id), onServer(dropped), kServerWait);
        PointerLog log;
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(menuButton.x()), QString::number(menuButton.y()),
                       QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                       QStringLiteral("--delay"), QStringLiteral("150"), QStringLiteral("1")});
        QVERIFY2(xdotool.waitForStarted(), "xdotool (scripts/install.sh)");
        QTRY_VERIFY_WITH_TIMEOUT(xdotool.state() == QProcess::NotRunning, kServerWait);
        QCOMPARE(xdotool.exitCode(), 0);
        // Both clicks reach the panel: the second one never falls through to the window below.
        QTRY_VERIFY2_WITH_TIMEOUT(
            log.presses.size() == 2 && log.releases >= 2,
            qPrintable(QStringLiteral("the panel got %1 of the 2 presses").arg(log.presses.size())), kServerWait);
        QTRY_VERIFY_WITH_TIMEOUT(activeAnimations(overlay.window()).isEmpty(), kServerWait); // what they set off
        const quint64 apart = log.presses.at(1).timestamp - log.presses.at(0).timestamp;
        landedOnARow = log.presses.at(1).receiver == prep && apart < quint64(doubleClickTime);
        if (!landedOnARow) {
            qInfo("try %d: the second click came %llu ms after the first, on %s", attempt, apart,
                  log.presses.at(1).receiver->metaObject()->className());
            overlay.menuActionsTaken.clear(); // a second click after the double-click time is a click
            if (pill->isMenuShown())
                QVERIFY(clickAt(menuButton + onServer(overlay.panel.frame().topLeft() - dropped.topLeft())));
            QTRY_VERIFY_WITH_TIMEOUT(!pill->isMenuShown(), kServerWait);
        }
    }
    QVERIFY2(landedOnARow, "the second click never landed on \"Meeting Prep\"");

    // The menu is unfolded, the panel moved up on the screen by the menu's height, and the second
    // click opened nothing.
    QVERIFY(pill->isMenuShown());
    const QRect unfolded = overlay.panel.frame();
    QCOMPARE(unfolded.bottom(), area.bottom());
    QCOMPARE(unfolded.top(), dropped.top() - (unfolded.height() - dropped.height()));
    QVERIFY(unfolded.height() > dropped.height() + 60);
    QTRY_COMPARE_WITH_TIMEOUT(frameOnScreen(id), onServer(unfolded), kServerWait);
    QVERIFY(prep->isEnabled());
    QVERIFY(!prep->isDown());
    QCOMPARE(overlay.menuActionsTaken, QStringList());
    saveScreen(QStringLiteral("14-double-click-at-the-bottom"));

    // A click of its own on the row, after the double-click time, opens the meeting's preparation.
    QTest::qWait(doubleClickTime);
    QVERIFY(clickAt(menuButton));
    QTRY_COMPARE_WITH_TIMEOUT(overlay.menuActionsTaken, QStringList{QStringLiteral("prep event-1")}, kServerWait);
    overlay.panel.orderOut();
}

// The answer panel of a manual meeting, answered with its options, at its content's size.
static InstantAnswerView *openAnswers(Overlay &overlay)
{
    if (!TestTasks::run(overlay.coordinator.startManualMeeting(QStringLiteral("Manual Meeting"))).finished
        || !QTest::qWaitFor([&overlay] { return overlay.shown<MeetingAssistantView>(); }, kServerWait))
        return nullptr;
    overlay.transcription()->setTranscript({liveLine(QStringLiteral("What is our budget for the next quarter?"))});
    overlay.controller.showInstantAnswer();
    const bool answered = QTest::qWaitFor(
        [&overlay] {
            overlay.answerAll(1);
            const InstantAnswerView *answers = overlay.shown<InstantAnswerView>();
            return answers && answers->answerAreaText().contains(QStringLiteral("round 1"))
                && answers->optionButtons().size() == 3
                && overlay.panel.frame().size() == OverlayPanel::contentSize(*overlay.panel.content());
        },
        kServerWait);
    return answered ? overlay.shown<InstantAnswerView>() : nullptr;
}

void OverlayScenarioX11Test::theAnswerPanelMovesByItsHeader()
{
    Overlay overlay;
    InstantAnswerView *answers = openAnswers(overlay);
    QVERIFY(answers);
    const QRect opened = overlay.panel.frame();
    const xcb_window_t id = overlay.windowId();
    QTRY_COMPARE_WITH_TIMEOUT(frameOnScreen(id), onServer(opened), kServerWait);

    // The whole header takes the pointer: with a compositor its clear parts too, without one
    // (where the window is cut to what it draws) it is drawn whole, its corners rounded by 10.
    const QRect header(answers->dragHeader()->mapTo(overlay.window(), QPoint(0, 0)), answers->dragHeader()->size());
    const int corner = int(std::ceil(10 * displayScale()));
    const QRect headerOnServer =
        QRect(onServer(header.topLeft()), header.size() * displayScale()).adjusted(corner, 0, -corner, 0);
    const auto outside = [id, headerOnServer] {
        return QRegion(headerOnServer) - (shape(id, XCB_SHAPE_SK_INPUT) & shape(id, XCB_SHAPE_SK_BOUNDING));
    };
    QTRY_VERIFY2_WITH_TIMEOUT(
        outside().isEmpty(),
        qPrintable(QStringLiteral("%1 of the header %2 takes no pointer")
                       .arg(QDebug::toString(outside().boundingRect()), QDebug::toString(headerOnServer))),
        kServerWait);

    // Dragged by a clear part of its header, 40 in from its left end, with the real pointer: the
    // drag begins a few pixels away, then the panel follows the pointer, the pressed point under
    // it, and stays where it is dropped, on the server too (within a pixel of Qt's rounding at a
    // fractional scale).
    const QPoint grip = onServer(opened.topLeft() + header.topLeft() + QPoint(40, header.height() / 2));
    const QPoint begun = grip + QPoint(4, 4);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint by(-150, std::min(60, area.bottom() - opened.bottom()));
    const auto isNear = [&overlay](QPoint wanted) {
        return (overlay.panel.frame().topLeft() - wanted).manhattanLength() <= 2;
    };
    const QPoint taken = (QPointF(begun - grip) / displayScale()).toPoint(); // the pointer's way before the drag began
    QVERIFY(pointer({QStringLiteral("mousemove"), QString::number(grip.x()), QString::number(grip.y()),
                     QStringLiteral("mousedown"), QStringLiteral("1")}));
    QVERIFY(pointerTo(begun));
    // The drag has begun (the hand closes) before the pointer moves on: Qt would fold two moves
    // still queued into one.
    QTRY_COMPARE_WITH_TIMEOUT(answers->dragHeader()->cursor().shape(), Qt::ClosedHandCursor, kServerWait);
    for (int step = 1; step <= 4; ++step) {
        QVERIFY(pointerTo(begun + onServer(by) * step / 4));
        // The panel follows each move before the next.
        QTRY_VERIFY2_WITH_TIMEOUT(
            isNear(opened.topLeft() + taken + by * step / 4),
            qPrintable(QStringLiteral("the panel at %1 after the pointer moved by %2")
                           .arg(QDebug::toString(overlay.panel.frame().topLeft()), QDebug::toString(by * step / 4))),
            kServerWait);
    }
    QVERIFY(pointer({QStringLiteral("mouseup"), QStringLiteral("1")}));
    const QPoint moved = overlay.panel.frame().topLeft();
    QVERIFY(isNear(opened.topLeft() + taken + by));
    QTRY_COMPARE_WITH_TIMEOUT(frameOnScreen(id), onServer(overlay.panel.frame()), kServerWait);
    QTRY_COMPARE_WITH_TIMEOUT(overlay.placement.position(MeetingViewMode::instantAnswer), std::optional<QPoint>(moved),
                              kServerWait);
    overlay.panel.orderOut();
}

// The answer panel's header pressed with the real pointer at `grip` (on the server) and carried by
// `by` in one quick stroke of six moves, then let go: the moves come as fast as a person's, the
// first well beyond the 2 pixels where a drag begins, the app getting them as they are queued.
static bool strokeHeader(QPoint grip, QPoint by)
{
    QStringList stroke{QStringLiteral("mousemove"), QString::number(grip.x()), QString::number(grip.y()),
                       QStringLiteral("mousedown"), QStringLiteral("1")};
    for (int step = 1; step <= 6; ++step) {
        const QPoint at = grip + by * step / 6;
        stroke << QStringLiteral("mousemove") << QString::number(at.x()) << QString::number(at.y());
    }
    stroke << QStringLiteral("mouseup") << QStringLiteral("1");
    return pointer(stroke);
}

void OverlayScenarioX11Test::theAnswerComesBackWhereItWasDropped()
{
    m_scheme = QStringLiteral("light");
    // The bare desktop, once a compositor has painted it without the panel of a test before.
    QVERIFY2(screenRoundTrip(), "the screen does not follow the app");
    const QImage desktop = grabScreen();
    Overlay overlay;
    InstantAnswerView *answers = openAnswers(overlay);
    QVERIFY(answers);
    const xcb_window_t id = overlay.windowId();
    QTRY_COMPARE_WITH_TIMEOUT(frameOnScreen(id), onServer(overlay.panel.frame()), kServerWait);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect areaOnServer = onServer(area);
    const auto grip = [&answers] {
        QWidget *header = answers->dragHeader();
        return onServer(header->mapToGlobal(QPoint(40, header->height() / 2)));
    };
    // The panel is where it was aimed on the server (within Qt's rounding at a fractional scale).
    const int rounding = 2 * int(std::ceil(displayScale()));
    const auto landsAt = [id, rounding](QPoint aimed) {
        return QTest::qWaitFor(
            [&] {
                const QRect frame = frameOnScreen(id);
                return !frame.isNull() && (frame.topLeft() - aimed).manhattanLength() <= rounding;
            },
            kServerWait);
    };

    // Aimed at the top-left corner of the screen's area: it lands there, where the pointer let go.
    QPoint from = onServer(overlay.panel.frame().topLeft());
    QVERIFY(strokeHeader(grip(), areaOnServer.topLeft() - from));
    QVERIFY2(
        landsAt(areaOnServer.topLeft()),
        qPrintable(QStringLiteral("aimed at %1, landed at %2")
                       .arg(QDebug::toString(areaOnServer.topLeft()), QDebug::toString(frameOnScreen(id).topLeft()))));

    // Dropped near the bottom, where it fits whole with its answer and options.
    const QSize size = onServer(overlay.panel.frame()).size();
    const QPoint low(areaOnServer.left() + areaOnServer.width() / 3, areaOnServer.bottom() + 1 - size.height() - 12);
    from = frameOnScreen(id).topLeft();
    QVERIFY(strokeHeader(grip(), low - from));
    QVERIFY2(landsAt(low),
             qPrintable(QStringLiteral("aimed at %1, landed at %2")
                            .arg(QDebug::toString(low), QDebug::toString(frameOnScreen(id).topLeft()))));
    const QPoint dropped = frameOnScreen(id).topLeft();
    QTRY_VERIFY_WITH_TIMEOUT(overlay.placement.position(MeetingViewMode::instantAnswer).has_value(), kServerWait);
    checkPanel(overlay, QStringLiteral("15-answer-dropped-low"), desktop);
    if (QTest::currentTestFailed())
        return;

    // Closed with its "Close" button, and opened again from the pill's logo: it comes back where it
    // was dropped, while it asks and once it has its answer.
    QAbstractButton *close = answers->closeButton();
    QVERIFY(clickAt(onServer(close->mapToGlobal(close->rect().center()))));
    QTRY_VERIFY_WITH_TIMEOUT(overlay.shown<MeetingAssistantView>(), kServerWait);
    MeetingAssistantView *pill = overlay.shown<MeetingAssistantView>();
    QTRY_COMPARE_WITH_TIMEOUT(frameOnScreen(id), onServer(overlay.panel.frame()), kServerWait);
    QVERIFY(clickAt(onPill(overlay.panel, pill, QPoint(50, 26))));
    QTRY_VERIFY_WITH_TIMEOUT(overlay.shown<InstantAnswerView>(), kServerWait);
    QVERIFY2(landsAt(dropped),
             qPrintable(QStringLiteral("dropped at %1, back at %2")
                            .arg(QDebug::toString(dropped), QDebug::toString(frameOnScreen(id).topLeft()))));
    QVERIFY(QTest::qWaitFor(
        [&overlay] {
            overlay.answerAll(2);
            const InstantAnswerView *shown = overlay.shown<InstantAnswerView>();
            return shown && shown->answerAreaText().contains(QStringLiteral("round 2"))
                && shown->optionButtons().size() == 3
                && overlay.panel.frame().size() == OverlayPanel::contentSize(*overlay.panel.content());
        },
        kServerWait));
    QVERIFY2(landsAt(dropped),
             qPrintable(QStringLiteral("dropped at %1, answered at %2")
                            .arg(QDebug::toString(dropped), QDebug::toString(frameOnScreen(id).topLeft()))));
    checkPanel(overlay, QStringLiteral("16-answer-back-where-dropped"), desktop);
    if (QTest::currentTestFailed())
        return;

    // Its header shows where to take it, with a compositor too: beside the bar, its strip is drawn
    // over the desktop, not left clear.
    answers = overlay.shown<InstantAnswerView>();
    QVERIFY2(screenRoundTrip(), "the screen does not follow the app");
    const QColor strip = grabScreen().pixelColor(grip());
    const QColor bare = desktop.pixelColor(grip());
    QVERIFY2(std::abs(strip.red() - bare.red()) + std::abs(strip.green() - bare.green())
                     + std::abs(strip.blue() - bare.blue())
                 > 24,
             qPrintable(QStringLiteral("the header shows %1 over the desktop's %2").arg(strip.name(), bare.name())));
    overlay.panel.orderOut();
}

QTEST_MAIN(OverlayScenarioX11Test)
#include "tst_overlay_scenario_x11.moc"
