// The overlay panel on a real X server with openbox: the meeting-detected prompt appears beside
// the meeting's window, above it, as a window no window manager manages, and neither showing it
// nor clicking its button takes the active window from the meeting; a view in the panel drags it
// and the next show comes back where it was dropped; a panel that grows and moves takes the pointer
// all over what it shows from the moment it is there.
#include "overlay/overlay_drag_helper.h"
#include "overlay/overlay_panel.h"
#include "overlay/overlay_placement.h"
#include "overlay/overlay_prompt_presenter.h"
#include "overlay/prompt_view.h"
#include "platform/clock/timer.h"
#include "platform/windows/x11_window_system.h"
#include "session/active_meeting_data.h"
#include "support/fake_appearance.h"
#include "support/fake_timer_source.h"
#include "support/task_runner.h"
#include "x11_client_process.h"
#include "x11_desktop.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

namespace {

using namespace X11Desktop;

// The panel's frame as openbox manages it: the client window Qt made for it.
xcb_window_t panelWindow(QWidget *window)
{
    return xcb_window_t(window->winId());
}

ActiveMeetingData placementFor(quint32 windowId)
{
    return ActiveMeetingData::windowStart({QStringLiteral("x11.wmclass.meeting"), QStringLiteral("Meeting"),
                                           QStringLiteral("Call"), windowId, QDateTime::currentDateTimeUtc()},
                                          MeetingPlatform::other, QDateTime::currentDateTimeUtc());
}

struct Answers
{
    QStringList given;
    PromptActions actions()
    {
        return {[this] { given.append(QStringLiteral("join")); }, [this] { given.append(QStringLiteral("decline")); },
                [this] { given.append(QStringLiteral("withdrawn")); }};
    }
};

} // namespace

class OverlayPanelX11Test : public QObject
{
    Q_OBJECT

    // What the prompts share in the app: the appearance.
    FakeAppearance m_appearance;

private Q_SLOTS:
    void initTestCase();
    void promptBesideTheMeetingKeepsItActive();
    void dragMovesThePanelAndTheNextShowComesBackThere();
    void shownAgainRightAfterHidingTakesItsFrame();
    void aGrownPanelTakesThePointerWhereItShowsAtOnce();
};

void OverlayPanelX11Test::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
             "runs on the X server of scripts/test-services.sh");
}

void OverlayPanelX11Test::promptBesideTheMeetingKeepsItActive()
{
    X11ClientProcess client;
    QVERIFY(client.isReady());
    const quint32 meeting = client.open(QStringLiteral("call"), QStringLiteral("meeting"), QStringLiteral("Meeting"),
                                        QStringLiteral("Call"));
    QVERIFY(meeting);
    QVERIFY(client.act(QStringLiteral("activate"), QStringLiteral("call")));
    QCOMPARE(activeWindow(), meeting);

    X11WindowSystem windows(QCoreApplication::applicationPid());
    FakeTimerSource timers;
    OverlayPanel panel;
    OverlayPlacement placement(windows);
    OverlayPromptPresenter prompts(panel, placement, timers);
    Answers answers;
    prompts.showMeetingDetectionPrompt(placementFor(meeting), answers.actions());
    QTRY_VERIFY(prompts.promptWindow() && prompts.promptWindow()->isVisible());
    QWidget *window = prompts.promptWindow();

    // Top right of the screen that shows the meeting's window.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect expected(QPoint(area.x() + area.width() - 350 - 20, area.y() + 40), QSize(350, 140));
    QTRY_COMPARE(window->frameGeometry(), expected);

    // A window no window manager manages (so on every desktop, out of the taskbar and the
    // pager), above the managed ones, also once the meeting is raised again.
    const xcb_window_t id = panelWindow(window);
    QVERIFY(isUnmanaged(id));
    QVERIFY(client.act(QStringLiteral("activate"), QStringLiteral("call"))); // raises the meeting window
    QTRY_VERIFY(isAboveManagedWindows(id));
    QCOMPARE(activeWindow(), meeting);

    // A real click on the dismiss button answers the prompt and leaves the meeting active.
    auto *dismiss = window->findChild<QPushButton *>(QStringLiteral("dismissButton"));
    QVERIFY(dismiss);
    QVERIFY2(clickAt(dismiss->mapToGlobal(dismiss->rect().center())), "xdotool clicks (scripts/install.sh)");
    // The button answers 0.1 seconds after the click reached it: that time passes once it has.
    QTRY_VERIFY((timers.fireActive(PromptView::kPressDelay), !answers.given.isEmpty()));
    QCOMPARE(answers.given, QStringList{QStringLiteral("decline")});
    QVERIFY(!window->isVisible());
    QCOMPARE(activeWindow(), meeting);
}

void OverlayPanelX11Test::dragMovesThePanelAndTheNextShowComesBackThere()
{
    X11WindowSystem windows(QCoreApplication::applicationPid());
    OverlayPanel panel;
    OverlayPlacement placement(windows);
    const auto showPill = [&] {
        auto *pill = new QLabel(QStringLiteral("pill"));
        pill->setAutoFillBackground(true); // drawn all over: the whole pill takes the pointer
        auto *drag = new OverlayDragHelper(*pill, panel, placement, MeetingViewMode::assistant);
        panel.show(pill, TestTasks::run(placement.assistantFrame(std::nullopt)).value.value_or(QRect()));
        return drag;
    };
    OverlayDragHelper *drag = showPill();
    QWidget *window = panel.window();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint placed(area.x() + area.width() - 224, area.y() + 20);
    QTRY_COMPARE(window->frameGeometry(), QRect(placed, QSize(204, 72)));

    // Press on the pill, go beyond 2 pixels (the drag begins there), then on to 150 left and 210
    // down of the press: the pressed point stays under the pointer.
    const QPoint press = window->mapToGlobal(QPoint(100, 36));
    QVERIFY2(pointerTo(press) && pointer({QStringLiteral("mousedown"), QStringLiteral("1")}),
             "xdotool (scripts/install.sh)");
    QVERIFY(pointerTo(press + QPoint(0, 10)));
    QTRY_VERIFY(drag->isDragging());
    QVERIFY(pointerTo(press + QPoint(-150, 210)));
    const QPoint dropped = placed + QPoint(-150, 210);
    QTRY_COMPARE(window->pos(), dropped);
    QCOMPARE(placement.assistantPosition(), placed); // nothing remembered during the drag
    QVERIFY(pointer({QStringLiteral("mouseup"), QStringLiteral("1")}));
    QTRY_VERIFY(!drag->isDragging());
    QCOMPARE(placement.assistantPosition(), dropped);
    QTRY_COMPARE(window->frameGeometry(), QRect(dropped, QSize(204, 72))); // where the window manager has it
    QCOMPARE(panel.frame(), QRect(dropped, QSize(204, 72)));               // and the panel keeps it there
    QTRY_COMPARE(frameOnScreen(panelWindow(window)), panel.frame());

    // Off the screen and back: the next show uses the remembered origin.
    panel.orderOut();
    QVERIFY(!window->isVisible());
    showPill();
    QTRY_VERIFY(window->isVisible());
    QTRY_COMPARE(window->frameGeometry(), QRect(dropped, QSize(204, 72)));
    panel.orderOut();
}

void OverlayPanelX11Test::shownAgainRightAfterHidingTakesItsFrame()
{
    // Hidden and at once shown again elsewhere, over and over: the window manager is still
    // letting go of the window hidden a moment ago, or has not yet taken on the one shown. Each
    // time the panel comes up at the frame it was given, and Qt knows where it is.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QList<QRect> frames{QRect(area.x() + 40, area.y() + 60, 236, 84),
                              QRect(area.x() + area.width() - 370, area.y() + 300, 350, 140),
                              QRect(area.x() + area.width() / 2 - 316, area.y() + 10, 632, 385)};
    const auto content = [] {
        auto *label = new QLabel(QStringLiteral("panel"));
        label->setAutoFillBackground(true);
        return label;
    };
    OverlayPanel panel;
    for (int round = 0; round < 30; ++round) {
        const QRect frame = frames.at(round % frames.size());
        const QByteArray what = "round " + QByteArray::number(round);
        if (round % 2) { // shown, hidden and shown again before the window manager had it
            panel.show(content(), frames.at((round + 1) % frames.size()));
            panel.orderOut();
        }
        panel.show(content(), frame);
        const xcb_window_t id = panelWindow(panel.window());
        QTRY_VERIFY2_WITH_TIMEOUT(frameOnScreen(id) == frame, what, 20000);
        // And it stays there: once the window manager has handled all that came before, nothing
        // has moved it on.
        QVERIFY2(windowManagerRoundTrip(), "the window manager does not answer");
        QVERIFY2(frameOnScreen(id) == frame, what);
        QTRY_VERIFY2(panel.window()->geometry() == frame, what);
        panel.orderOut();
    }
}

void OverlayPanelX11Test::aGrownPanelTakesThePointerWhereItShowsAtOnce()
{
    // Grown and moved up, as by a menu unfolding near the bottom of the screen: once the server
    // has the new frame it has the shape that goes with it, before the app runs again. A click
    // there at once (a double click's second, on a slow machine) never falls through the panel.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect folded(area.x() + 40, area.y() + 300, 236, 84);
    auto *content = new QLabel(QStringLiteral("panel"));
    content->setAutoFillBackground(true); // it shows all over its window
    OverlayPanel panel;
    panel.show(content, folded);
    const xcb_window_t id = panelWindow(panel.window());
    QTRY_VERIFY_WITH_TIMEOUT(frameOnScreen(id) == folded, 20000);
    const auto differs = [id](xcb_shape_kind_t kind, const QSize &size) {
        return (shape(id, kind) ^ QRegion(QRect(QPoint(0, 0), size))).boundingRect();
    };
    QTRY_VERIFY_WITH_TIMEOUT(differs(XCB_SHAPE_SK_INPUT, folded.size()).isEmpty(), 20000);

    const QRect unfolded = folded.adjusted(0, -160, 0, 0);
    panel.setFrame(unfolded);
    // No event is handled here: the server has what the app sent with the new frame.
    QCOMPARE(frameOnRoot(id), unfolded);
    const QRect fallsThrough = differs(XCB_SHAPE_SK_INPUT, unfolded.size());
    QVERIFY2(fallsThrough.isEmpty(),
             qPrintable(QStringLiteral("the pointer falls through in %1").arg(QDebug::toString(fallsThrough))));
    const QRect cutOff = differs(XCB_SHAPE_SK_BOUNDING, unfolded.size());
    QVERIFY2(cutOff.isEmpty(), qPrintable(QStringLiteral("cut off in %1").arg(QDebug::toString(cutOff))));
    panel.orderOut();
}

QTEST_MAIN(OverlayPanelX11Test)
#include "tst_overlay_panel_x11.moc"
