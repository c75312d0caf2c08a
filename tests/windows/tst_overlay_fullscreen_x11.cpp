// The in-meeting overlay over a meeting shown full screen and focused, on a desktop of its own
// under each window manager (openbox, xfwm4, metacity), with and without a compositing manager
// (see CMakeLists.txt): the pill, the answer panel and the meeting-ended prompt stand above the
// meeting in the server's stacking order and show on the screen, every text of the answer panel on
// the panel's own fill (never on the dark meeting), on every desktop, and clicks on them leave
// the meeting focused. A screen locker (a full-screen window no window manager manages) covers
// the panel, also when a window maps under it and when the panel is shown anew; a desktop widget
// (such a window below all others) stays beneath the panel and the meeting.
#include "overlay/compositor_watch.h"
#include "overlay/instant_answer_view.h"
#include "overlay/meeting_assistant_view.h"
#include "overlay_rig.h"
#include "platform/windows/bundle_identifiers.h"
#include "support/fake_appearance.h"
#include "support/shared_image_loader.h"
#include "support/task_runner.h"
#include "x11_client_process.h"
#include "x11_desktop.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QtTest>

using namespace X11Desktop;

namespace {

// The meeting's page (x11_test_client's windows), and its desktop widget.
constexpr QRgb kMeetingColour = 0xff202124;
constexpr QRgb kWidgetColour = 0xff3c7a2e;

QPoint centreOf(QWidget *widget)
{
    return onServer(widget->mapToGlobal(widget->rect().center()));
}

// Of the pixels of `region` (server coordinates), how many show what lies under the panel: the
// meeting, or a desktop widget.
int pixelsShowingBelow(const QImage &shot, const QRegion &region)
{
    int count = 0;
    for (const QRect &rect : region) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x)
                count += shot.pixel(x, y) == kMeetingColour || shot.pixel(x, y) == kWidgetColour;
        }
    }
    return count;
}

// What x11_test_client's screen locker shows.
constexpr QRgb kLockerColour = 0xff123456;

// The managed windows whose mapping the application has heard of since it was made, and how many
// restacks of them (and so the panel's stack keeper with it: the filter installed last hears
// first, in the same delivery).
class ManagedWindowsHeard : public QAbstractNativeEventFilter
{
public:
    ManagedWindowsHeard() { qGuiApp->installNativeEventFilter(this); }
    ~ManagedWindowsHeard() override { qGuiApp->removeNativeEventFilter(this); }
    QList<xcb_window_t> mapped;
    int restacks = 0;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(event);
            if (map->event == rootWindow() && !map->override_redirect)
                mapped.append(map->window);
        } else if ((event->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY) {
            const auto *configure = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
            restacks += configure->event == rootWindow() && !configure->override_redirect ? 1 : 0;
        }
        return false;
    }
};

// Whether the window is below every window a window manager manages that shows on the screen (a
// window manager's input-only guard window at the bottom of the stack shows nothing).
bool isBelowManagedWindows(xcb_window_t window)
{
    const QList<xcb_window_t> order = stackingOrder();
    const qsizetype own = order.indexOf(window);
    if (own < 0)
        return false;
    for (qsizetype index = 0; index < own; ++index) {
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(connection(), xcb_get_window_attributes(connection(), order.at(index)),
                                            nullptr),
            &std::free);
        if (attributes && !attributes->override_redirect && attributes->_class != XCB_WINDOW_CLASS_INPUT_ONLY
            && isViewable(order.at(index)))
            return false;
    }
    return true;
}

// Whether the window is below `cover` and above every window a window manager manages below it
// (a window manager may raise one of its own above `cover`).
bool isBetweenManagedWindowsAnd(xcb_window_t window, xcb_window_t cover)
{
    const QList<xcb_window_t> order = stackingOrder();
    const qsizetype own = order.indexOf(window);
    const qsizetype above = order.indexOf(cover);
    if (!isViewable(window) || own < 0 || above <= own)
        return false;
    for (qsizetype index = own + 1; index < above; ++index) {
        if (!isUnmanaged(order.at(index)) && isViewable(order.at(index)))
            return false;
    }
    return true;
}

// Asks the window manager to show desktop `desktop` and waits until it does.
bool switchToDesktop(quint32 desktop)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = rootWindow();
    message.type = atom("_NET_CURRENT_DESKTOP");
    message.data.data32[0] = desktop;
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection(), 0, rootWindow(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connection());
    return QTest::qWaitFor(
        [desktop] { return windowProperty(rootWindow(), "_NET_CURRENT_DESKTOP") == QList<quint32>{desktop}; },
        kServerWait);
}

} // namespace

class OverlayFullScreenX11Test : public QObject
{
    Q_OBJECT

    FakeAppearance m_appearance{ColorScheme::light}; // dark text: what a dark meeting would swallow
    SharedImageLoader m_images;
    QString m_setup; // window manager and compositor, for the grabs' names
    quint32 m_meeting = 0;

    // The panel stands above the meeting, shows on the screen and leaves it the focus.
    void checkOverTheMeeting(Overlay &overlay, const QString &step);
    // A meeting in a browser, shown full screen and focused, and the overlay's pill over it.
    void startOverAFullScreenMeeting(X11ClientProcess &client, Overlay &overlay);

private Q_SLOTS:
    void initTestCase();
    void theOverlayStaysOverAFullScreenMeeting();
    void aScreenLockerCoversTheOverlay();
    void aDesktopWidgetStaysBeneathTheOverlay();
};

void OverlayFullScreenX11Test::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "runs on an X server (own_display.sh)");
    Q_INIT_RESOURCE(app_images);
    // "composited" (xcompmgr) or "own-compositor" (the window manager's own), else "plain".
    const QString compositor = qEnvironmentVariable("VERBALO_TEST_COMPOSITOR", QStringLiteral("plain"));
    const bool composited = compositor != QLatin1String("plain");
    QTRY_COMPARE_WITH_TIMEOUT(CompositorWatch().isActive(), composited, kServerWait);
    m_setup = qEnvironmentVariable("VERBALO_TEST_WINDOW_MANAGER", QStringLiteral("openbox")) + QLatin1Char('-') + compositor;
}

void OverlayFullScreenX11Test::checkOverTheMeeting(Overlay &overlay, const QString &step)
{
    const QByteArray what = (m_setup + QLatin1Char(' ') + step).toUtf8();
    const xcb_window_t id = overlay.windowId();
    QTRY_VERIFY2_WITH_TIMEOUT(isViewable(id) && frameOnRoot(id) == onServer(overlay.panel.frame()), what, kServerWait);
    // On the screen, once the panel is drawn and whatever the window manager does after the show is
    // done: what the panel draws shows, not the meeting under it.
    QImage shot;
    qsizetype area = 0;
    int covered = 0;
    const auto showsThePanel = [&] {
        const QRegion visible = overlay.panel.visibleRegion().translated(onServer(overlay.panel.frame()).topLeft());
        area = 0;
        for (const QRect &rect : visible)
            area += qsizetype(rect.width()) * rect.height();
        shot = grabScreen();
        covered = pixelsShowingBelow(shot, visible);
        return area > 0 && covered < area / 20;
    };
    // Judged on one grab at a time: a frame the panel has just taken (its content grew) shows on the
    // screen a repaint later, so two grabs in a row may disagree while the panel settles.
    const bool shows = QTest::qWaitFor(showsThePanel, kServerWait);
    QVERIFY2(shows,
             qPrintable(QStringLiteral("%1: %2 of %3 pixels of the panel show what lies below it")
                            .arg(QString::fromUtf8(what))
                            .arg(covered)
                            .arg(area)));
    const QString directory = qEnvironmentVariable("VERBALO_SCREENSHOT_DIR");
    if (!directory.isEmpty())
        shot.save(QDir(directory).filePath(QStringLiteral("fullscreen-%1-%2.png").arg(m_setup, step)));
    // Above every window a window manager stacks, itself none of theirs: on every desktop, out of the taskbar, the
    // pager and window cycling.
    QVERIFY2(isAboveManagedWindows(id), what);
    QVERIFY2(isUnmanaged(id), what);
    QCOMPARE(activeWindow(), m_meeting);
}

void OverlayFullScreenX11Test::startOverAFullScreenMeeting(X11ClientProcess &client, Overlay &overlay)
{
    m_meeting = client.open(QStringLiteral("call"), QStringLiteral("google-chrome"), QStringLiteral("Google-chrome"),
                            QStringLiteral("Meet - Weekly sync - Google Chrome"));
    QVERIFY(m_meeting);
    QVERIFY(client.act(QStringLiteral("fullscreen"), QStringLiteral("call")));
    QVERIFY(client.act(QStringLiteral("activate"), QStringLiteral("call")));
    const MeetingWindowData window{QString::fromLatin1(BundleIdentifiers::kChrome), QStringLiteral("Google Chrome"),
                                   QStringLiteral("Meet - Weekly sync"), m_meeting, QDateTime::currentDateTimeUtc()};
    QVERIFY(TestTasks::run(overlay.coordinator.startMeetingFromWindow(window, MeetingPlatform::googleMeet)).finished);
    QTRY_VERIFY_WITH_TIMEOUT(overlay.shown<MeetingAssistantView>(), kServerWait);
}

void OverlayFullScreenX11Test::theOverlayStaysOverAFullScreenMeeting()
{
    X11ClientProcess client;
    QVERIFY(client.isReady());
    Overlay overlay;
    startOverAFullScreenMeeting(client, overlay);
    if (QTest::currentTestFailed())
        return;
    overlay.transcription()->setTranscript({liveLine(QStringLiteral("What is our budget for the next quarter?"))});
    checkOverTheMeeting(overlay, QStringLiteral("1-pill"));
    if (QTest::currentTestFailed())
        return;

    // The meeting is focused (and raised) again, and is shown full screen anew: the pill stays.
    QVERIFY(client.act(QStringLiteral("activate"), QStringLiteral("call")));
    QVERIFY(client.act(QStringLiteral("fullscreen"), QStringLiteral("call")));
    checkOverTheMeeting(overlay, QStringLiteral("2-pill-after-refocus"));
    if (QTest::currentTestFailed())
        return;

    // On another desktop it is there too, and back on the meeting's.
    QVERIFY(switchToDesktop(1));
    QTRY_VERIFY_WITH_TIMEOUT(isViewable(overlay.windowId()), kServerWait);
    QVERIFY(switchToDesktop(0));
    QVERIFY(client.act(QStringLiteral("activate"), QStringLiteral("call")));

    // A real click on the logo opens the answers; the meeting keeps the focus. Every text of the
    // panel lies on the panel's own fill ("Other Questions" without a compositing manager).
    MeetingAssistantView *pill = overlay.shown<MeetingAssistantView>();
    QVERIFY(clickAt(onServer(overlay.panel.frame().topLeft() + pill->glassOrigin() + QPoint(50, 26))));
    QTRY_VERIFY_WITH_TIMEOUT(overlay.shown<InstantAnswerView>(), kServerWait);
    InstantAnswerView *answers = overlay.shown<InstantAnswerView>();
    QTRY_VERIFY_WITH_TIMEOUT((overlay.answerAll(1), answers->optionButtons().size() == 3), kServerWait);
    QTRY_VERIFY_WITH_TIMEOUT(answers->answerAreaText().contains(QStringLiteral("round 1")), kServerWait);
    checkOverTheMeeting(overlay, QStringLiteral("3-answers"));
    if (QTest::currentTestFailed())
        return;
    const QImage shot = grabScreen();
    // With a compositing manager the heading "Other Questions" stands bare on the panel's clear
    // background, over what lies below; without one it has a plate of its own.
    const bool composited = CompositorWatch().isActive();
    for (QLabel *text : answers->findChildren<QLabel *>()) {
        if (!text->isVisible() || text->text().isEmpty()
            || (composited && text->text() == QLatin1String("Other Questions")))
            continue;
        const QRect onScreen = onServer(QRect(text->mapToGlobal(QPoint(0, 0)), text->size()));
        QVERIFY2(pixelsShowingBelow(shot, onScreen) == 0,
                 qPrintable(QStringLiteral("\"%1\" shows the meeting around its letters").arg(text->text())));
    }

    // "Close" brings the pill back; "Did the meeting end?" comes over the meeting too, and
    // "Continue tracking" answers it.
    QVERIFY(clickAt(centreOf(answers->closeButton())));
    QTRY_VERIFY_WITH_TIMEOUT(overlay.shown<MeetingAssistantView>(), kServerWait);
    QCOMPARE(activeWindow(), m_meeting);
    overlay.controller.showMeetingEndedPrompt();
    QTRY_VERIFY_WITH_TIMEOUT(overlay.prompts.promptWindow(), kServerWait);
    checkOverTheMeeting(overlay, QStringLiteral("4-meeting-ended-prompt"));
    if (QTest::currentTestFailed())
        return;
    auto *keepGoing = overlay.prompts.promptWindow()->findChild<QAbstractButton *>(QStringLiteral("dismissButton"));
    QVERIFY(clickAt(centreOf(keepGoing)));
    QTRY_VERIFY_WITH_TIMEOUT(overlay.shown<MeetingAssistantView>(), kServerWait);
    checkOverTheMeeting(overlay, QStringLiteral("5-pill-continued"));
    overlay.panel.orderOut();
}

void OverlayFullScreenX11Test::aScreenLockerCoversTheOverlay()
{
    X11ClientProcess client;
    QVERIFY(client.isReady());
    QVERIFY(client.open(QStringLiteral("call"), QStringLiteral("google-chrome"), QStringLiteral("Google-chrome"),
                        QStringLiteral("Meet - Weekly sync - Google Chrome")));
    Overlay overlay;
    QVERIFY(TestTasks::run(overlay.coordinator.startManualMeeting(QStringLiteral("Manual Meeting"))).finished);
    QTRY_VERIFY_WITH_TIMEOUT(overlay.shown<MeetingAssistantView>(), kServerWait);
    const xcb_window_t id = overlay.windowId();
    QTRY_VERIFY_WITH_TIMEOUT(isViewable(id) && isAboveManagedWindows(id), kServerWait);

    // The screen locks: a window no window manager manages over the whole screen.
    const std::optional<QStringList> locked = client.command({QStringLiteral("locker"), QStringLiteral("locker")});
    QVERIFY(locked);
    const auto locker = xcb_window_t(locked->value(0).toUInt());

    // The locker covers the panel, which stays above the managed windows under the locker: after a
    // window maps under it (a dialog, a notification) and the application has heard of it, after a
    // window asks to be raised (which a window manager may stack above the locker), and after the
    // panel is shown anew while the screen is locked.
    const auto checkCovered = [&](const QString &step, const std::function<bool()> &heard) {
        const QByteArray what = (m_setup + QLatin1Char(' ') + step).toUtf8();
        QTRY_VERIFY2_WITH_TIMEOUT(heard() && isBetweenManagedWindowsAnd(id, locker), what, kServerWait);
        // With a compositor the screen follows the stacking when it next draws: wait for that
        // drawing, which never comes while the panel stays over the locker.
        const QRect frame = frameOnRoot(id);
        QImage shot;
        const auto shown = [&] {
            shot = grabScreen();
            int count = 0;
            for (int y = frame.top(); y <= frame.bottom(); ++y) {
                for (int x = frame.left(); x <= frame.right(); ++x)
                    count += shot.pixel(x, y) != kLockerColour;
            }
            return count;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(shown() == 0,
                                  qPrintable(QStringLiteral("%1: %2 pixels of the panel show over the locker")
                                                 .arg(QString::fromUtf8(what))
                                                 .arg(shown())),
                                  kServerWait);
        const QString directory = qEnvironmentVariable("VERBALO_SCREENSHOT_DIR");
        if (!directory.isEmpty())
            shot.save(QDir(directory).filePath(QStringLiteral("locker-%1-%2.png").arg(m_setup, step)));
    };
    const ManagedWindowsHeard managed;
    QVERIFY(client.open(QStringLiteral("dialog"), QStringLiteral("dialog"), QStringLiteral("Dialog"),
                        QStringLiteral("A dialog")));
    // The window manager's frame around it is what the root hears mapped.
    checkCovered(QStringLiteral("1-window-mapped"), [&managed] { return !managed.mapped.isEmpty(); });
    if (QTest::currentTestFailed())
        return;
    // The meeting asks to be raised and focused (_NET_ACTIVE_WINDOW), as a browser does for a
    // call's notification; the window manager's answer is a restack the application hears of.
    const int restacksBefore = managed.restacks;
    QVERIFY(client.act(QStringLiteral("activate"), QStringLiteral("call")));
    checkCovered(QStringLiteral("2-window-raised"), [&] { return managed.restacks > restacksBefore; });
    if (QTest::currentTestFailed())
        return;
    // Whatever the window manager did with its windows: one of them may stand above the locker
    // (xfwm4 raises a window that asks to be raised above it), at the screen's corner away from
    // the panel; shown anew, the panel stays under the locker still.
    const std::optional<QStringList> onTop = client.command({QStringLiteral("ontop"), QStringLiteral("raised")});
    QVERIFY(onTop);
    const auto raised = xcb_window_t(onTop->value(0).toUInt());
    QVERIFY2(!isUnmanaged(raised) && stackingOrder().indexOf(raised) > stackingOrder().indexOf(locker),
             qPrintable(QStringLiteral("%1 at %2, the locker at %3")
                            .arg(isUnmanaged(raised) ? QStringLiteral("unmanaged") : QStringLiteral("managed"))
                            .arg(stackingOrder().indexOf(raised))
                            .arg(stackingOrder().indexOf(locker))));
    QVERIFY(!frameOnRoot(raised).intersects(frameOnRoot(id)));
    overlay.controller.hide();
    QTRY_VERIFY_WITH_TIMEOUT(!isViewable(id), kServerWait);
    overlay.controller.showAssistant();
    checkCovered(QStringLiteral("3-shown-anew"), [] { return true; });
    overlay.panel.orderOut();
}

// A desktop widget (or an animated wallpaper): a window over half the screen that no window manager
// manages, below all others. The pill shows above the meeting that maps over it, also after another
// window maps and the meeting is raised again, and when the pill is shown anew; the widget stays
// below every managed window.
void OverlayFullScreenX11Test::aDesktopWidgetStaysBeneathTheOverlay()
{
    X11ClientProcess client;
    QVERIFY(client.isReady());
    const std::optional<QStringList> shown = client.command({QStringLiteral("widget"), QStringLiteral("widget")});
    QVERIFY(shown);
    const auto widget = xcb_window_t(shown->value(0).toUInt());
    QVERIFY(isBelowManagedWindows(widget));
    Overlay overlay;
    startOverAFullScreenMeeting(client, overlay);
    if (QTest::currentTestFailed())
        return;
    if (!isBelowManagedWindows(widget))
        QSKIP("the window manager stacks its windows under the window at the bottom of the stack (metacity): "
              "no desktop widget lies beneath them there");
    checkOverTheMeeting(overlay, QStringLiteral("widget-1-pill"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(frameOnRoot(widget).contains(frameOnRoot(overlay.windowId())));

    // Another window maps (the window manager's frame around it is what the root hears mapped),
    // and the meeting is raised and focused again: the application hears of both, and the panel
    // stands above them.
    const ManagedWindowsHeard managed;
    const xcb_window_t id = overlay.windowId();
    QVERIFY(client.open(QStringLiteral("dialog"), QStringLiteral("dialog"), QStringLiteral("Dialog"),
                        QStringLiteral("A dialog")));
    QTRY_VERIFY_WITH_TIMEOUT(!managed.mapped.isEmpty() && isAboveManagedWindows(id), kServerWait);
    const int restacksBefore = managed.restacks;
    QVERIFY(client.act(QStringLiteral("activate"), QStringLiteral("call")));
    QTRY_VERIFY_WITH_TIMEOUT(managed.restacks > restacksBefore && isAboveManagedWindows(id), kServerWait);
    checkOverTheMeeting(overlay, QStringLiteral("widget-2-window-mapped"));
    if (QTest::currentTestFailed())
        return;

    overlay.controller.hide();
    QTRY_VERIFY_WITH_TIMEOUT(!isViewable(overlay.windowId()), kServerWait);
    overlay.controller.showAssistant();
    checkOverTheMeeting(overlay, QStringLiteral("widget-3-shown-anew"));
    QVERIFY(isBelowManagedWindows(widget));
    overlay.panel.orderOut();
}

QTEST_MAIN(OverlayFullScreenX11Test)
#include "tst_overlay_fullscreen_x11.moc"
