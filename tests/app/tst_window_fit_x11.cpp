// The main window on real X desktops with openbox (see CMakeLists.txt: a 1366×768 laptop screen of
// its own, and the shared 1920×1080 one): it opens at 1200×800 where that fits and within the
// screen's work area where it does not, its minimum never exceeds that area, and every control a
// user needs lies on the screen inside the window, as the server has the window: each control of
// the signed-in sidebar (Account settings opens from a real click), "Continue to test mode"
// reached with Tab before sign-in, and "Back to Login" (a real click) while the browser signs in.
// On a display of its own (tests/windows/own_display.sh, under openbox, xfwm4 and metacity) the
// signed-in window's frame also lies in the work area on every road a user takes to it, with and
// without a bottom panel that reserves its room, "Getting Started" shown over it or not: its
// minimum never exceeds the room of the un-maximised window (xfwm4 would not restore it), it is
// restored from maximised, it comes back from the tray where it was (also when the window manager
// has taken it out of its frame before the app got on), and a sign-in handed back by
// the browser brings it forward over the browser the user clicked in last. And the sidebar as a
// user handles it: long names end with an ellipsis and show whole in a real tool tip, its edge
// dragged with the pointer resizes it, its toolbar control and its keys hide and show it; the
// meetings list, back from a meeting, shows what happened meanwhile and keeps its pages and the
// place where the user was. "Getting Started" darkens the home screen through in-between shades as
// it comes after a restart and after a company was created, each slide with its picture. On a busy
// machine (one core shared with a busy loop), the screen that comes after a restart, after a
// company was created and a meeting's page opened for the first time fades in over its whole
// time, graded by a grab of every frame the window puts on the screen. And under
// each window manager, a round trip through it sees the moves it was asked for before, which the
// other tests' "it stays there" rests on.
#include "app/app_delegate.h"
#include "app/main_layout_view.h"
#include "app/main_window.h"
#include "app/sidebar_column.h"
#include "app/startup_task.h"
#include "app/window_activation.h"
#include "auth/oauth_button.h"
#include "home/home_view.h"
#include "meetings/meeting_card.h"
#include "meetings/meeting_detail_view.h"
#include "meetings/meetings_list_view.h"
#include "onboarding/onboarding_tutorial_view.h"
#include "onboarding/tutorial_slide_view.h"
#include "session/meeting_tracking_api_service.h"
#include "support/animations.h"
#include "support/app_fixture.h"
#include "support/local_backend.h"
#include "support/local_configuration.h"
#include "support/task_runner.h"
#include "ui/color.h"
#include "windows/x11_client_process.h"
#include "windows/x11_desktop.h"
#include "windows/x11_work_area.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStyleHints>
#include <QTest>
#include <QToolTip>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include <poll.h>
#include <sched.h>

using namespace X11Desktop;

namespace {

constexpr int kServerWait = 10000;
constexpr auto kDemoUserEmail = "alex.morgan@northwind-analytics.example";

// How a user comes to the signed-in window.
enum class Road { signIn, savedSession, fromTray, maximisedAndRestored };

// How a user maximises the window and restores it: with the window manager's own controls, each
// sent through the X server.
enum class Toggle { none, button, titleDoubleClick, key, pagerMessage };

QString windowManager()
{
    return qEnvironmentVariable("VERBALO_TEST_WINDOW_MANAGER", QStringLiteral("openbox"));
}

// The controls the window manager offers in its default set-up: openbox binds no key to it, and
// metacity's title bar (GNOME's "appmenu:close") has no maximise button.
QList<std::pair<Toggle, QByteArray>> togglesOfWindowManager()
{
    QList<std::pair<Toggle, QByteArray>> toggles;
    if (windowManager() != QLatin1String("metacity"))
        toggles.append({Toggle::button, "the title bar's button"});
    toggles.append({Toggle::titleDoubleClick, "a double click on the title"});
    if (windowManager() != QLatin1String("openbox"))
        toggles.append({Toggle::key, "Alt+F10"});
    toggles.append({Toggle::pagerMessage, "a pager's message"});
    return toggles;
}

// Whether the window manager has the window maximised, as the server has its state.
bool isMaximisedOnServer(QWidget &window)
{
    const QList<quint32> state = windowProperty(xcb_window_t(window.winId()), "_NET_WM_STATE");
    return state.contains(atom("_NET_WM_STATE_MAXIMIZED_VERT")) || state.contains(atom("_NET_WM_STATE_MAXIMIZED_HORZ"));
}

// The minimum size the window asks the window manager for (WM_NORMAL_HINTS), as the server has it.
QSize minimumOnServer(QWidget &window)
{
    const QList<quint32> hints = windowProperty(xcb_window_t(window.winId()), "WM_NORMAL_HINTS");
    const quint32 minimumGiven = 16;
    return hints.size() >= 7 && (hints[0] & minimumGiven) ? QSize(int(hints[5]), int(hints[6])) : QSize();
}

// The frame the window manager draws around the window, as the server has it.
QMargins decoration(QWidget &window)
{
    const QList<quint32> extents = windowProperty(xcb_window_t(window.winId()), "_NET_FRAME_EXTENTS");
    if (extents.size() < 4) // left, right, top, bottom
        return {};
    return QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3]));
}

// The window with the window manager's frame around it, as the server has it.
QRect frameWithDecoration(QWidget &window)
{
    const QRect client = frameOnScreen(xcb_window_t(window.winId()));
    return client.isNull() ? client : client.marginsAdded(decoration(window));
}

// Maximises or restores the window as a user does, with the window manager's control `toggle`,
// and waits until the window manager has done it.
bool toggleMaximised(QWidget &window, Toggle toggle)
{
    const auto id = xcb_window_t(window.winId());
    const bool maximise = !isMaximisedOnServer(window);
    const QRect client = frameOnScreen(id);
    bool sent = false;
    switch (toggle) {
    case Toggle::none:
        return false;
    case Toggle::button: {
        // Where the manager's default theme draws its maximise button, from the window's top-right
        // corner, in the title bar's middle: second from the right (before "close").
        const QPoint button = windowManager() == QLatin1String("xfwm4") ? QPoint(-33, -12) : QPoint(-25, -10);
        sent = clickAt(client.topRight() + button);
        break;
    }
    case Toggle::titleDoubleClick: {
        // Wall time is the point: the managers count a press within their double-click time (up to
        // openbox's 500 ms) of the one before as part of a double click.
        QTest::qWait(600);
        const QPoint title(client.left() + client.width() / 3, client.top() - 8);
        sent = pointer({QStringLiteral("mousemove"), QString::number(title.x()), QString::number(title.y()),
                        QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                        QStringLiteral("--delay"), QStringLiteral("50"), QStringLiteral("1")});
        break;
    }
    case Toggle::key:
        // The key goes to the window with the focus, which the user gave it.
        window.activateWindow();
        sent = QTest::qWaitFor([id] { return activeWindow() == id; }, kServerWait)
            && pointer({QStringLiteral("key"), QStringLiteral("alt+F10")});
        break;
    case Toggle::pagerMessage: {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = atom("_NET_WM_STATE");
        message.data.data32[0] = maximise ? 1 : 0; // add or remove
        message.data.data32[1] = atom("_NET_WM_STATE_MAXIMIZED_VERT");
        message.data.data32[2] = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
        message.data.data32[3] = 2; // from a pager
        xcb_send_event(connection(), 0, rootWindow(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&message));
        xcb_flush(connection());
        sent = true;
        break;
    }
    }
    return sent
        && QTest::qWaitFor([&window, maximise] { return isMaximisedOnServer(window) == maximise; }, kServerWait);
}

// The nearest of the widget's ancestors of type T, if any.
template<typename T>
T *findAncestor(QWidget *widget)
{
    for (QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto *found = qobject_cast<T *>(parent))
            return found;
    }
    return nullptr;
}

// Whether two frames on the server are the same, but for the pixel that rounding from Qt's
// logical pixels may take at a fractional display scale (where a device pixel may not map back).
bool isSameOnServer(const QRect &one, const QRect &other)
{
    const int rounding = displayScale() == std::floor(displayScale()) ? 0 : 1;
    return std::abs(one.left() - other.left()) <= rounding && std::abs(one.top() - other.top()) <= rounding
        && std::abs(one.width() - other.width()) <= rounding && std::abs(one.height() - other.height()) <= rounding;
}

// Whether the app has taken in where the window is on the server: Qt's logical geometry is the
// server's, rounded from device pixels (at a fractional scale, one of them may not map back).
bool isTakenIn(const QRect &logical, const QRect &device)
{
    return isSameOnServer(onServer(logical), device);
}

// The screen's height, as the server has it.
int screenHeight()
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection())).data->height_in_pixels;
}

// Every place and size the root window's children have had on the server while mapped, from now
// on, as the X server reports them (SubstructureNotify on the root): the window manager's frames
// among them, from their first map.
class FramesOnRoot final : public QAbstractNativeEventFilter
{
public:
    FramesOnRoot()
    {
        // The app's connection already listens to the root: add to what it listens to.
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(connection(), xcb_get_window_attributes(connection(), rootWindow()),
                                            nullptr),
            &std::free);
        m_mask = attributes ? attributes->your_event_mask : 0;
        const quint32 listened = m_mask | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection(), rootWindow(), XCB_CW_EVENT_MASK, &listened);
        xcb_flush(connection());
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~FramesOnRoot() override
    {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        xcb_change_window_attributes(connection(), rootWindow(), XCB_CW_EVENT_MASK, &m_mask);
        xcb_flush(connection());
    }
    FramesOnRoot(const FramesOnRoot &) = delete;
    FramesOnRoot &operator=(const FramesOnRoot &) = delete;

    // Where `frame` has been while mapped, in order; its first map first.
    QList<QRect> shown(xcb_window_t frame) const { return m_shown.value(frame); }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        switch (event->response_type & ~0x80) {
        case XCB_CREATE_NOTIFY: {
            const auto *created = static_cast<const xcb_create_notify_event_t *>(message);
            if (created->parent == rootWindow())
                m_place[created->window] = QRect(created->x, created->y, created->width + 2 * created->border_width,
                                                 created->height + 2 * created->border_width);
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto *configured = static_cast<const xcb_configure_notify_event_t *>(message);
            if (configured->event != rootWindow())
                break;
            const QRect place(configured->x, configured->y, configured->width + 2 * configured->border_width,
                              configured->height + 2 * configured->border_width);
            m_place[configured->window] = place;
            if (m_mapped.contains(configured->window))
                m_shown[configured->window].append(place);
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto *mapped = static_cast<const xcb_map_notify_event_t *>(message);
            if (mapped->event != rootWindow())
                break;
            m_mapped.insert(mapped->window);
            m_shown[mapped->window].append(m_place.value(mapped->window, frameOnRoot(mapped->window)));
            break;
        }
        case XCB_UNMAP_NOTIFY:
            if (static_cast<const xcb_unmap_notify_event_t *>(message)->event == rootWindow())
                m_mapped.remove(static_cast<const xcb_unmap_notify_event_t *>(message)->window);
            break;
        default:
            break;
        }
        return false;
    }

private:
    quint32 m_mask = 0;
    QHash<xcb_window_t, QRect> m_place;
    QSet<xcb_window_t> m_mapped;
    QHash<xcb_window_t, QList<QRect>> m_shown;
};

// The window manager's frame of a top-level window: its ancestor that is a child of the root (the
// window itself where the manager draws no frame of its own).
xcb_window_t frameOf(xcb_window_t window)
{
    for (;;) {
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(connection(), xcb_query_tree(connection(), window), nullptr), &std::free);
        if (!tree || tree->parent == tree->root || tree->parent == XCB_NONE)
            return window;
        window = tree->parent;
    }
}

// Holds the app back once it has unmapped the window (its Hide) until the window manager has taken
// the window out of its frame, as a busy machine may: the window manager runs while the app waits
// for the processor. The reparenting is heard on a connection of its own, as the app's delivers
// nothing while the app is held.
class WindowManagerFirstOnHide final : public QObject
{
public:
    explicit WindowManagerFirstOnHide(QWidget &window)
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        const quint32 structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, xcb_window_t(window.winId()), XCB_CW_EVENT_MASK, &structure);
        // Listening before the window is closed: the round trip returns once the server has it.
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        window.installEventFilter(this);
    }
    ~WindowManagerFirstOnHide() override { xcb_disconnect(m_connection); }
    WindowManagerFirstOnHide(const WindowManagerFirstOnHide &) = delete;
    WindowManagerFirstOnHide &operator=(const WindowManagerFirstOnHide &) = delete;

    // Whether the window manager took the window out of its frame while the app was held.
    bool held() const { return m_held; }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && !event->spontaneous())
            m_held = m_held || waitForTheRoot();
        return false;
    }

private:
    bool waitForTheRoot()
    {
        const QDeadlineTimer deadline(kServerWait);
        pollfd readable{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        for (;;) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                const bool toTheRoot = (event->response_type & ~0x80) == XCB_REPARENT_NOTIFY
                    && reinterpret_cast<const xcb_reparent_notify_event_t *>(event)->parent == rootWindow();
                std::free(event);
                if (toTheRoot)
                    return true;
            }
            if (xcb_connection_has_error(m_connection) || poll(&readable, 1, int(deadline.remainingTime())) <= 0)
                return false;
        }
    }

    xcb_connection_t *m_connection;
    bool m_held = false;
};

// This thread on one core of those it may run on, beside two busy loops of its own there, as on a
// machine busy with a build or an indexer: the thread gets about a third of that core. The loops
// are ended (each by its process) and the thread given its cores back when this goes.
class BusyCore
{
public:
    BusyCore()
    {
        CPU_ZERO(&m_allowed);
        sched_getaffinity(0, sizeof(m_allowed), &m_allowed);
        int core = 0;
        while (core < CPU_SETSIZE - 1 && !CPU_ISSET(core, &m_allowed))
            ++core;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(core, &one);
        sched_setaffinity(0, sizeof(one), &one);
        for (QProcess &loop : m_loops) {
            loop.start(QStringLiteral("taskset"),
                       {QStringLiteral("-c"), QString::number(core), QStringLiteral("sh"), QStringLiteral("-c"),
                        QStringLiteral("while :; do :; done")});
            loop.waitForStarted();
        }
    }
    ~BusyCore()
    {
        for (QProcess &loop : m_loops) {
            loop.kill();
            loop.waitForFinished();
        }
        sched_setaffinity(0, sizeof(m_allowed), &m_allowed);
    }
    BusyCore(const BusyCore &) = delete;
    BusyCore &operator=(const BusyCore &) = delete;

    bool isBusy() const
    {
        return std::all_of(m_loops.cbegin(), m_loops.cend(),
                           [](const QProcess &loop) { return loop.state() == QProcess::Running; });
    }

private:
    cpu_set_t m_allowed;
    std::array<QProcess, 2> m_loops;
};

// What the window shows on the X server, frame by frame: after each update of the window (its frame
// flushed to the server) a grab of a strip along its left edge and one along its right, through
// the application's own connection, which the server answers after that frame.
class FrameRecorder : public QObject
{
public:
    static constexpr int kStripWidth = 80;

    struct Frame
    {
        qint64 milliseconds; // since the recording began
        QImage strips;       // the left strip, and the right one beside it
    };

    explicit FrameRecorder(QWidget &window)
        : m_window(window)
    {
        m_clock.start();
        m_start = grab();
        window.installEventFilter(this);
    }
    ~FrameRecorder() override { m_window.removeEventFilter(this); }

    // What the window showed when the recording began, and each frame since.
    const Frame &start() const { return m_start; }
    const QList<Frame> &frames() const { return m_frames; }

    Frame grab() const
    {
        const QRect shown = onServer(QRect(m_window.mapToGlobal(QPoint()), m_window.size()));
        QImage strips(2 * kStripWidth, shown.height(), QImage::Format_RGB32);
        QPainter painter(&strips);
        painter.drawImage(0, 0, grabScreen(QRect(shown.topLeft(), QSize(kStripWidth, shown.height()))));
        painter.drawImage(kStripWidth, 0,
                          grabScreen(QRect(shown.right() + 1 - kStripWidth, shown.top(), kStripWidth, shown.height())));
        return {m_clock.elapsed(), strips};
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != &m_window || event->type() != QEvent::UpdateRequest)
            return false;
        // The window draws and flushes its frame now; the grab follows it on the same connection.
        static_cast<QObject &>(m_window).event(event);
        m_frames.append(grab());
        return true;
    }

private:
    QWidget &m_window;
    QElapsedTimer m_clock;
    Frame m_start;
    QList<Frame> m_frames;
};

// A pixel's way from one colour to another, channel by channel.
std::array<int, 3> wayBetween(QRgb from, QRgb to)
{
    return {qRed(to) - qRed(from), qGreen(to) - qGreen(from), qBlue(to) - qBlue(from)};
}

// Whether a pixel changes in sight from one colour to the other.
bool changesClearly(QRgb from, QRgb to)
{
    const std::array<int, 3> way = wayBetween(from, to);
    return std::abs(way[0]) + std::abs(way[1]) + std::abs(way[2]) >= 60;
}

// How many pixels the change from `start` to `end` alters in sight.
int changedPixels(const QImage &start, const QImage &end)
{
    int count = 0;
    for (int y = 0; y < start.height(); ++y) {
        for (int x = 0; x < start.width(); ++x)
            count += changesClearly(start.pixel(x, y), end.pixel(x, y)) ? 1 : 0;
    }
    return count;
}

// How far a picture shows the change from `start` to `end` in the pixels it alters in sight: 0
// shows the start, 1 the end (each pixel's way from its start towards its end, over all of them).
qreal shareOfChange(const QImage &shown, const QImage &start, const QImage &end)
{
    qint64 along = 0;
    qint64 whole = 0;
    for (int y = 0; y < start.height(); ++y) {
        for (int x = 0; x < start.width(); ++x) {
            const QRgb from = start.pixel(x, y);
            if (!changesClearly(from, end.pixel(x, y)))
                continue;
            const std::array<int, 3> way = wayBetween(from, end.pixel(x, y));
            const std::array<int, 3> gone = wayBetween(from, shown.pixel(x, y));
            for (int channel = 0; channel < 3; ++channel) {
                along += qint64(gone[channel]) * way[channel];
                whole += qint64(way[channel]) * way[channel];
            }
        }
    }
    return whole > 0 ? qreal(along) / qreal(whole) : 0;
}

void saveScreen(const QString &what)
{
    const QString directory = qEnvironmentVariable("VERBALO_SCREENSHOT_DIR");
    if (directory.isEmpty())
        return;
    const QRect screen = onServer(QGuiApplication::primaryScreen()->geometry());
    grabScreen().save(QDir(directory).filePath(
        QStringLiteral("window-%1x%2-%3.png").arg(screen.width()).arg(screen.height()).arg(what)));
}

} // namespace

class WindowFitX11Test : public QObject
{
    Q_OBJECT

    std::optional<BottomPanel> m_panel;

    // Shows the window and waits until the window manager has it where it stays.
    static bool showAndSettle(MainWindow &window)
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window) && settle(window);
    }

    // Waits until the window stays where the window manager has it: its frame is the same after
    // two round trips through the window manager in a row, each after the app has done what it had
    // to (a fit on a zero timer goes out before the round trip), and the app has taken in where it
    // is and laid the window out at that size.
    static bool settle(MainWindow &window)
    {
        const auto id = xcb_window_t(window.winId());
        QRect last;
        const bool settled = QTest::qWaitFor(
            [&] {
                QCoreApplication::processEvents();
                if (!windowManagerRoundTrip())
                    return false;
                const QRect now = frameWithDecoration(window);
                const bool same = !now.isNull() && now == last && isTakenIn(window.geometry(), frameOnScreen(id));
                last = now;
                return same;
            },
            kServerWait);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (!settled)
            qWarning() << "not settled: the frame" << last << "the window" << frameOnScreen(id) << "taken in as"
                       << window.geometry();
        return settled;
    }

    // The window fits the work area, at 1200×800 where that fits, and so does its minimum.
    static void checkWindowFits(MainWindow &window)
    {
        const QRect area = workArea();
        QVERIFY(!area.isEmpty());
        // The window manager tells the frame's extents after the first map, and the window then
        // takes the room they leave: wait for that fit rather than for a pause in the frame's moves.
        QTRY_VERIFY2_WITH_TIMEOUT(
            area.contains(frameWithDecoration(window)),
            qPrintable(QDebug::toString(frameWithDecoration(window)) + QStringLiteral(" on ") + QDebug::toString(area)),
            kServerWait);
        const QRect frame = frameWithDecoration(window);
        const QSize decoration = frame.size() - onServer(window.geometry()).size();
        const QSize room = area.size() - decoration;
        QVERIFY2(onServer(QRect(QPoint(), window.minimumSize())).width() <= room.width()
                     && onServer(QRect(QPoint(), window.minimumSize())).height() <= room.height(),
                 qPrintable(QDebug::toString(window.minimumSize())));
        if (room.width() >= 1200 && room.height() >= 800)
            QCOMPARE(window.size(), QSize(1200, 800));
    }

    // The browser's part of a sign-in through the local backend, from the app's request to the
    // callback handed to the app, which brings `window` to the front as the app does.
    static bool signInThroughBrowser(AppFixture &app, QWidget *window = nullptr)
    {
        AppDelegate delegate(app.authentication.oauth);
        if (window)
            QObject::connect(&delegate, &AppDelegate::activationRequested, window, [window] { bringToFront(*window); });
        auto signIn = app.authentication.manager.signIn(OAuthProvider::google);
        if (!QTest::qWaitFor([&] { return !app.browser.opened().isEmpty(); }, kServerWait))
            return false;
        delegate.openUrls(
            {LocalBackend::chooseAccount(app.browser.opened().first(), QString::fromLatin1(kDemoUserEmail))});
        return TestTasks::run(std::move(signIn), std::chrono::milliseconds(kServerWait)).succeeded()
            && app.authentication.manager.authenticationState() == AuthenticationState::authenticated;
    }

    // A screen's or a layer's fade runs in the window.
    static bool fadeRuns(const QWidget &window)
    {
        for (QVariantAnimation *fade : window.findChildren<QVariantAnimation *>(QStringLiteral("fadeAnimation"))) {
            if (fade->state() != QAbstractAnimation::Stopped)
                return true;
        }
        return false;
    }

    // Once a fade runs in the window, holds every animation of a set length there (the fade and
    // whatever started with it) for the test to step; false while none runs.
    static bool holdAnimationsOnceAFadeRuns(const QWidget &window)
    {
        if (!fadeRuns(window))
            return false;
        for (QAbstractAnimation *animation : activeAnimations(&window)) {
            if (animation->totalDuration() >= 0)
                animation->pause();
        }
        return true;
    }

    // Moves every held animation of a set length in the window on by `milliseconds` of the test's
    // clock (holding those that started meanwhile), then has the window drawn as it is; false when
    // none was left to move.
    static bool stepHeldAnimations(QWidget &window, int milliseconds)
    {
        bool moved = false;
        for (QAbstractAnimation *animation : activeAnimations(&window)) {
            if (animation->totalDuration() < 0)
                continue;
            animation->pause();
            animation->setCurrentTime(std::min(animation->currentTime() + milliseconds, animation->totalDuration()));
            moved = true;
        }
        QCoreApplication::sendPostedEvents();
        window.repaint();
        QCoreApplication::processEvents();
        return moved;
    }

    // The whole frame lies in the work area, and so does every account action of the sidebar and,
    // while it shows, every control of each slide of "Getting Started".
    static void checkSignedInWindowInWorkArea(MainWindow &window, bool tutorial)
    {
        QTRY_VERIFY_WITH_TIMEOUT(visibleChild(&window, QStringLiteral("MainLayoutView")), kServerWait);
        if (tutorial)
            QTRY_VERIFY_WITH_TIMEOUT(visibleChild(&window, QStringLiteral("OnboardingTutorialView")), kServerWait);
        QVERIFY(waitForRest(&window));
        QVERIFY(settle(window));
        const QRect area = workArea();
        const QRect frame = frameWithDecoration(window);
        QVERIFY2(area.contains(frame),
                 qPrintable(QDebug::toString(frame) + QStringLiteral(" in ") + QDebug::toString(area)
                            + QStringLiteral(", window ") + QDebug::toString(window.size())));
        for (const char *name : {"Help", "Account settings", "Sign Out"}) {
            const QString fault = outOfReach(window, visibleChild(&window, QString::fromLatin1(name)));
            QVERIFY2(fault.isEmpty(), qPrintable(QString::fromLatin1(name) + QStringLiteral(": ") + fault));
        }
        if (tutorial)
            checkEveryTutorialSlideInReach(window);
    }

    // On every slide of "Getting Started", paged with real clicks on "Next" and back to the first
    // with the back button, each control the slide shows lies inside the window on the work area.
    static void checkEveryTutorialSlideInReach(MainWindow &window)
    {
        auto *tutorial = window.findChild<OnboardingTutorialView *>();
        QVERIFY(tutorial);
        const int last = int(tutorial->slides().size()) - 1;
        // The control, where the user reaches it: where the window is too low for the whole
        // card, the card scrolls, and the user scrolls to the control.
        const auto reach = [&window](const char *name) -> QWidget * {
            QWidget *control = visibleChild(&window, QString::fromLatin1(name));
            if (auto *scroll = control ? findAncestor<QScrollArea>(control) : nullptr) {
                scroll->ensureWidgetVisible(control, 0, 0);
                QCoreApplication::sendPostedEvents();
            }
            const QString fault = outOfReach(window, control);
            return fault.isEmpty() ? control : nullptr;
        };
        const auto click = [&window, tutorial](QWidget *control, int to) {
            return clickAt(onServer(control->mapToGlobal(control->rect().center())))
                && QTest::qWaitFor([tutorial, to] { return tutorial->currentSlide() == to; }, kServerWait)
                && waitForRest(&window);
        };
        QCOMPARE(tutorial->currentSlide(), 0);
        for (int slide = 0; slide <= last; ++slide) {
            QList<const char *> controls{"closeTutorial", slide < last ? "nextSlide" : "getStarted"};
            if (slide < last)
                controls.append("skipTutorial");
            if (slide > 0)
                controls.append("previousSlide");
            for (const char *name : controls) {
                QVERIFY2(reach(name),
                         qPrintable(QStringLiteral("slide %1 of %2: %3: %4")
                                        .arg(slide + 1)
                                        .arg(last + 1)
                                        .arg(QString::fromLatin1(name),
                                             outOfReach(window, visibleChild(&window, QString::fromLatin1(name))))));
            }
            if (slide < last)
                QVERIFY2(click(reach("nextSlide"), slide + 1),
                         qPrintable(QStringLiteral("Next on slide %1").arg(slide + 1)));
        }
        saveScreen(QStringLiteral("tutorial-last-slide-%1-%2").arg(windowManager()).arg(displayScale()));
        for (int slide = last; slide > 0; --slide)
            QVERIFY2(click(reach("previousSlide"), slide - 1),
                     qPrintable(QStringLiteral("back on slide %1").arg(slide + 1)));
    }

    // The frames of the roads taken, for the record: the window manager, the road and the frame
    // against the work area.
    static void recordFrame(MainWindow &window, const char *when)
    {
        const QRect frame = frameWithDecoration(window);
        const QRect area = workArea();
        qInfo("frame %s at %g %s: %dx%d+%d+%d in %dx%d+%d+%d, bottom %+d", qPrintable(windowManager()), displayScale(),
              when, frame.width(), frame.height(), frame.x(), frame.y(), area.width(), area.height(), area.x(),
              area.y(), frame.bottom() - area.bottom());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "runs on an X server with openbox");
        Q_INIT_RESOURCE(app_images);
    }

    void signedInEverySidebarControlIsReachable()
    {
        AppFixture app;
        app.onboardingState.setHasCompletedTutorial(true);
        app.signIn(AppFixture::user(), AppFixture::company());
        MainWindow window(app.context());
        QVERIFY(showAndSettle(window));
        QVERIFY(waitForRest(&window));
        checkWindowFits(window);
        if (QTest::currentTestFailed())
            return;
        saveScreen(QStringLiteral("signed-in"));

        auto *tabs = qobject_cast<QListWidget *>(visibleChild(&window, QStringLiteral("tabList")));
        QVERIFY(tabs);
        QVERIFY(tabs->count() >= 2);
        for (int row = 0; row < tabs->count(); ++row) {
            const QRect item = tabs->visualItemRect(tabs->item(row));
            QVERIFY2(tabs->viewport()->rect().contains(item), qPrintable(tabs->item(row)->text()));
            const QString fault = outOfReach(window, QRect(tabs->viewport()->mapToGlobal(item.topLeft()), item.size()));
            QVERIFY2(fault.isEmpty(), qPrintable(tabs->item(row)->text() + QStringLiteral(": ") + fault));
        }
        for (const char *name : {"Help", "Account settings", "Sign Out"}) {
            const QString fault = outOfReach(window, visibleChild(&window, QString::fromLatin1(name)));
            QVERIFY2(fault.isEmpty(), qPrintable(QString::fromLatin1(name) + QStringLiteral(": ") + fault));
        }

        // A real click on "Account settings" opens them.
        QWidget *settings = visibleChild(&window, QStringLiteral("Account settings"));
        QVERIFY(clickAt(onServer(settings->mapToGlobal(settings->rect().center()))));
        QTRY_VERIFY_WITH_TIMEOUT(visibleChild(&window, QStringLiteral("SettingsView")), kServerWait);
    }

    // A new user's first start: the window, with the window manager's frame around it, lies in the
    // work area from the moment the frame first comes on the screen, with and without a bottom
    // panel that reserves its room: its first size already leaves room for the frame (xfwm4 may
    // restore a window to its first size later).
    void theFirstFrameLiesInWorkArea_data()
    {
        QTest::addColumn<int>("panelHeight");
        QTest::newRow("no panel") << 0;
        // The panel changes the desktop's work area: only on a display of the test's own.
        if (!qEnvironmentVariableIsEmpty("VERBALO_TEST_WINDOW_MANAGER"))
            QTest::newRow("a bottom panel") << 30;
    }

    void theFirstFrameLiesInWorkArea()
    {
        QFETCH(int, panelHeight);
        if (!panelHeight)
            m_panel.reset();
        else if (!m_panel)
            m_panel.emplace(panelHeight);
        QTRY_COMPARE_WITH_TIMEOUT(workArea().bottom() + 1, screenHeight() - panelHeight, kServerWait);
        QTRY_VERIFY_WITH_TIMEOUT(isTakenIn(QGuiApplication::primaryScreen()->availableGeometry(), workArea()),
                                 kServerWait);
        AppFixture app;
        app.authentication.manager.setAuthenticationState(AuthenticationState::unauthenticated);
        const FramesOnRoot frames;
        MainWindow window(app.context());
        QVERIFY(showAndSettle(window));
        const QList<QRect> shown = frames.shown(frameOf(xcb_window_t(window.winId())));
        QVERIFY2(!shown.isEmpty(), "the frame's first map not seen");
        // What of the frame window a user sees: a frame window may also hold borders that the
        // window manager draws nothing in, which its frame extents leave out.
        const QRect seen = frameOnRoot(frameOf(xcb_window_t(window.winId())));
        const QRect visible = frameWithDecoration(window);
        const QMargins unseen(std::max(0, visible.left() - seen.left()), std::max(0, visible.top() - seen.top()),
                              std::max(0, seen.right() - visible.right()),
                              std::max(0, seen.bottom() - visible.bottom()));
        qInfo() << "frame window" << seen << "frame" << visible;
        const QRect area = workArea();
        qInfo("first frame %s at %g: %dx%d+%d+%d in %dx%d+%d+%d", qPrintable(windowManager()), displayScale(),
              shown.first().width() - unseen.left() - unseen.right(),
              shown.first().height() - unseen.top() - unseen.bottom(), shown.first().x() + unseen.left(),
              shown.first().y() + unseen.top(), area.width(), area.height(), area.x(), area.y());
        for (const QRect &frame : shown)
            QVERIFY2(area.contains(frame.marginsRemoved(unseen)),
                     qPrintable(QDebug::toString(frame) + QStringLiteral(" in ") + QDebug::toString(area)
                                + QStringLiteral(" of ") + QDebug::toString(shown)));
    }

    void signedInFrameLiesInWorkArea_data()
    {
        QTest::addColumn<Road>("road");
        QTest::addColumn<int>("panelHeight");
        QTest::addColumn<bool>("tutorial");
        QTest::addColumn<Toggle>("toggle");
        // The panel changes the desktop's work area: only on a display of the test's own.
        const bool ownDisplay = !qEnvironmentVariableIsEmpty("VERBALO_TEST_WINDOW_MANAGER");
        for (const int panel : {0, 30}) {
            if (panel && !ownDisplay)
                continue;
            const QByteArray suffix = panel ? QByteArray(" with a bottom panel") : QByteArray();
            QTest::newRow("signed in" + suffix) << Road::signIn << panel << false << Toggle::none;
            QTest::newRow("saved session" + suffix) << Road::savedSession << panel << false << Toggle::none;
            QTest::newRow("back from the tray" + suffix) << Road::fromTray << panel << false << Toggle::none;
            // "Getting Started" over the window: after the first sign-in, at a start before it
            // was finished.
            QTest::newRow("signed in, tutorial" + suffix) << Road::signIn << panel << true << Toggle::none;
            QTest::newRow("saved session, tutorial" + suffix) << Road::savedSession << panel << true << Toggle::none;
            // Maximised and restored by each of the window manager's controls, with and without
            // "Getting Started" over the window.
            for (const auto &[toggle, name] : togglesOfWindowManager()) {
                for (const bool tutorial : {false, true}) {
                    QTest::newRow("maximised and restored by " + name + (tutorial ? ", tutorial" : "") + suffix)
                        << Road::maximisedAndRestored << panel << tutorial << toggle;
                }
            }
        }
    }

    void signedInFrameLiesInWorkArea()
    {
        QFETCH(Road, road);
        QFETCH(int, panelHeight);
        QFETCH(bool, tutorial);
        QFETCH(Toggle, toggle);
        // One panel for every row that has one: the window manager takes a while over a new one.
        if (!panelHeight)
            m_panel.reset();
        else if (!m_panel)
            m_panel.emplace(panelHeight);
        if (panelHeight) {
            QTRY_COMPARE_WITH_TIMEOUT(workArea().bottom() + 1, screenHeight() - panelHeight, kServerWait);
            QTRY_VERIFY_WITH_TIMEOUT(isTakenIn(QGuiApplication::primaryScreen()->availableGeometry(), workArea()),
                                     kServerWait);
        }
        LocalBackend server;
        QVERIFY2(!server.url().isEmpty(), server.output().constData());
        AppFixture app(server.url());
        app.clock.set(QDateTime::currentDateTimeUtc()); // the backend's sign-in expires by the real clock
        app.onboardingState.setHasCompletedRegistration(true);
        app.onboardingState.setHasCompletedTutorial(!tutorial);

        if (road == Road::savedSession) {
            // An earlier run signed in and left its tokens; this start restores them.
            AppFixture earlier(server.url());
            earlier.clock.set(app.clock.now());
            QVERIFY(signInThroughBrowser(earlier));
            QVERIFY(earlier.item.stored());
            app.item.setStored(*earlier.item.stored());
        }
        MainWindow window(app.context());
        QVERIFY(showAndSettle(window));
        if (road == Road::savedSession) {
            auto startup =
                runStartupTask(&app.authentication.manager, &app.keptSpeechRecovery, &app.meetingSessionManager);
            app.delay.elapse();
            QVERIFY(TestTasks::run(std::move(startup), std::chrono::milliseconds(kServerWait)).succeeded());
            QCOMPARE(app.authentication.manager.authenticationState(), AuthenticationState::authenticated);
        } else {
            app.authentication.manager.setAuthenticationState(AuthenticationState::unauthenticated);
            QVERIFY(waitForRest(&window));
            QVERIFY(settle(window));
            QVERIFY(signInThroughBrowser(app, &window));
        }
        checkSignedInWindowInWorkArea(window, tutorial);
        recordFrame(window, QTest::currentDataTag());
        if (QTest::currentTestFailed())
            return;

        if (road == Road::fromTray && frameWithDecoration(window).right() + 20 < workArea().right()) {
            // Where the user puts it, dragged by its title bar (where the window leaves room for
            // that: at a display scale of 1.5 it fills the 1366×768 screen's work area).
            const QRect placed = frameWithDecoration(window);
            const int titleBar = int(windowProperty(xcb_window_t(window.winId()), "_NET_FRAME_EXTENTS").value(2));
            QVERIFY(titleBar > 0);
            const QPoint grip(placed.center().x(), placed.top() + titleBar / 2);
            const int by = workArea().right() - placed.right();
            QVERIFY(pointer({QStringLiteral("mousemove"), QString::number(grip.x()), QString::number(grip.y()),
                             QStringLiteral("mousedown"), QStringLiteral("1")}));
            for (int step = 1; step <= 4; ++step)
                QVERIFY(pointerTo(grip + QPoint(by * step / 4, 0)));
            QVERIFY(pointer({QStringLiteral("mouseup"), QStringLiteral("1")}));
            QTRY_COMPARE_WITH_TIMEOUT(frameWithDecoration(window).left(), placed.left() + by, kServerWait);
            QVERIFY(settle(window));
        }
        const QRect before = frameWithDecoration(window);
        if (road == Road::fromTray) {
            // On a busy machine, where the window manager may withdraw the window before the app
            // gets on after unmapping it.
            const WindowManagerFirstOnHide busyMachine(window);
            closeByWindowManager(xcb_window_t(window.winId())); // into the tray
            QTRY_VERIFY_WITH_TIMEOUT(!isViewable(xcb_window_t(window.winId())), kServerWait);
            QVERIFY2(busyMachine.held(), "the window manager never took the window out of its frame");
            bringToFront(window); // the tray's "Open Verbalo"
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            checkSignedInWindowInWorkArea(window, tutorial);
            // Where it was to the device pixel, not where the window manager places a new window,
            // and it stays there.
            QCOMPARE(frameWithDecoration(window), before);
            QVERIFY(settle(window));
            QCOMPARE(frameWithDecoration(window), before);
        } else if (road == Road::maximisedAndRestored) {
            // Its minimum, also while maximised (the window manager's frame is thinner then),
            // fits the room of the restored window, which the window manager restores.
            const QSize room = workArea().size().shrunkBy(decoration(window));
            QVERIFY2(toggleMaximised(window, toggle), "the window manager does not maximise it");
            QVERIFY(settle(window));
            QTRY_VERIFY_WITH_TIMEOUT(!minimumOnServer(window).isEmpty(), kServerWait);
            const QSize minimum = minimumOnServer(window);
            recordFrame(window, qPrintable(QTest::currentDataTag() + QStringLiteral(": maximised")));
            QVERIFY2(minimum.width() <= room.width() && minimum.height() <= room.height(),
                     qPrintable(QDebug::toString(minimum) + QStringLiteral(" in ") + QDebug::toString(room)));
            QVERIFY2(toggleMaximised(window, toggle), "the window manager keeps it maximised");
            checkSignedInWindowInWorkArea(window, tutorial);
            QCOMPARE(frameWithDecoration(window), before);
        }
        if (road != Road::signIn)
            recordFrame(window, QTest::currentDataTag());
        if (QTest::currentTestFailed() || road != Road::signIn)
            return;
        saveScreen(QStringLiteral("signed-in%1-%2%3")
                       .arg(tutorial ? QStringLiteral("-tutorial") : QString(), windowManager(),
                            panelHeight ? QStringLiteral("-bottom-panel") : QString()));
    }

    void aSignInHandedBackBringsTheWindowOverTheBrowser()
    {
        LocalBackend server;
        QVERIFY2(!server.url().isEmpty(), server.output().constData());
        AppFixture app(server.url());
        app.clock.set(QDateTime::currentDateTimeUtc());
        app.onboardingState.setHasCompletedRegistration(true);
        app.onboardingState.setHasCompletedTutorial(true);
        app.authentication.manager.setAuthenticationState(AuthenticationState::unauthenticated);
        MainWindow window(app.context());
        window.resize(800, 600); // the sign-in screen's smallest: room beside it for the browser
        QVERIFY(showAndSettle(window));

        // The browser, which the user clicks into from Verbalo last before it hands the sign-in
        // back: the window manager knows that click as the user's newest input.
        X11ClientProcess browser;
        QVERIFY(browser.isReady());
        const quint32 browserWindow = browser.open(QStringLiteral("browser"), QStringLiteral("browser"),
                                                   QStringLiteral("Browser"), QStringLiteral("Sign in"));
        QVERIFY(browserWindow);
        const QRect area = workArea();
        const QPoint besideVerbalo(area.right() - 400, area.bottom() - 300);
        QVERIFY(pointer({QStringLiteral("windowmove"), QString::number(browserWindow),
                         QString::number(besideVerbalo.x()), QString::number(besideVerbalo.y())}));
        QTRY_VERIFY_WITH_TIMEOUT(frameOnScreen(browserWindow).contains(besideVerbalo + QPoint(200, 150)), kServerWait);
        window.activateWindow();
        QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), quint32(window.winId()), kServerWait);
        const QPoint intoTheBrowser = frameOnScreen(browserWindow).center();
        QVERIFY2(!frameWithDecoration(window).contains(intoTheBrowser), "Verbalo covers the browser");
        QVERIFY(clickAt(intoTheBrowser));
        QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), browserWindow, kServerWait);
        QVERIFY(browser.act(QStringLiteral("input"), QStringLiteral("browser"))); // choosing the account

        QVERIFY(signInThroughBrowser(app, &window));
        QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), quint32(window.winId()), kServerWait);
        QVERIFY(!windowProperty(xcb_window_t(window.winId()), "_NET_WM_STATE")
                     .contains(atom("_NET_WM_STATE_DEMANDS_ATTENTION")));
        QTRY_VERIFY_WITH_TIMEOUT(visibleChild(&window, QStringLiteral("MainLayoutView")), kServerWait);
        QVERIFY(settle(window));
        saveScreen(QStringLiteral("over-the-browser-%1").arg(windowManager()));
    }

    void longNamesEndWithAnEllipsisAndShowWholeInTheirToolTips()
    {
        const QString firstName = QStringLiteral("Maximiliana-Josefina");
        const QString lastName = QStringLiteral("Wolfeschlegelsteinhausenbergerdorff");
        Company company = AppFixture::company();
        company.name = QStringLiteral("Northwind Analytics and Consolidated Holdings of the Example Coast");
        AppFixture app;
        app.onboardingState.setHasCompletedTutorial(true);
        app.signIn(AppFixture::user(UserRole::companyAdmin, firstName, lastName), company);
        MainWindow window(app.context());
        QVERIFY(showAndSettle(window));
        QVERIFY(waitForRest(&window));
        QWidget *sidebar = visibleChild(&window, QStringLiteral("sidebar"));
        QVERIFY(sidebar);
        const QRect sidebarOnScreen(sidebar->mapToGlobal(QPoint(0, 0)), sidebar->size());

        const QList<std::pair<const char *, QString>> names{{"userName", firstName + QLatin1Char(' ') + lastName},
                                                            {"companyName", company.name}};
        for (const auto &[objectName, whole] : names) {
            QWidget *label = visibleChild(&window, QString::fromLatin1(objectName));
            QVERIFY(label);
            // Ends within the sidebar, drawn whole (not cut mid-letter by the sidebar's edge).
            const QRect onScreen(label->mapToGlobal(QPoint(0, 0)), label->size());
            QVERIFY2(sidebarOnScreen.contains(onScreen), objectName);
            QCOMPARE(label->visibleRegion().boundingRect(), label->rect());
            QVERIFY2(label->fontMetrics().horizontalAdvance(whole) > label->width(), objectName);
            // A real pointer over it shows the whole name.
            QToolTip::hideText();
            QVERIFY(pointerTo(onServer(label->mapToGlobal(label->rect().center()))));
            QTRY_VERIFY2_WITH_TIMEOUT(QToolTip::isVisible() && QToolTip::text().contains(whole), objectName,
                                      kServerWait);
        }
        saveScreen(QStringLiteral("long-names"));
        QVERIFY(pointerTo(QPoint(0, 0)));
    }

    void sidebarResizesAndHidesFromItsControlsAndKeys()
    {
        AppFixture app;
        app.onboardingState.setHasCompletedTutorial(true);
        app.signIn(AppFixture::user(), AppFixture::company());
        MainWindow window(app.context());
        QVERIFY(showAndSettle(window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(waitForRest(&window));
        QWidget *sidebar = visibleChild(&window, QStringLiteral("sidebar"));
        QVERIFY(sidebar);
        QCOMPARE(sidebar->width(), 240);
        const auto detailLeft = [&window] {
            QWidget *detail = visibleChild(&window, QStringLiteral("detailColumn"));
            return detail ? detail->mapTo(&window, QPoint(0, 0)).x() : -1;
        };

        // Its edge, dragged with the pointer, between 220 and 300.
        const auto dragEdge = [&window, sidebar](int by) {
            QWidget *edge = visibleChild(&window, QStringLiteral("sidebarEdge"));
            // Pressed where it is: laid out beside the sidebar, which takes its new width first.
            if (!edge || !QTest::qWaitFor([&] { return edge->x() == sidebar->x() + sidebar->width(); }, kServerWait))
                return false;
            const QPoint from = onServer(edge->mapToGlobal(edge->rect().center()));
            // Wall time is the point: a press after the double-click interval is a new press, not
            // a double click.
            QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval());
            // Step by step, the app following each step: the sidebar takes the width the pointer
            // gives it before the next.
            const int start = sidebar->width();
            const auto widthAt = [start](int moved) {
                return qBound(SidebarColumn::kMinimumWidth, start + moved, SidebarColumn::kMaximumWidth);
            };
            if (!pointer({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                          QStringLiteral("mousedown"), QStringLiteral("1")}))
                return false;
            for (const int moved : {by / 2, by}) {
                if (!pointerTo(from + QPoint(moved, 0))
                    || !QTest::qWaitFor([&] { return sidebar->width() == widthAt(moved); }, kServerWait))
                    return false;
            }
            return pointer({QStringLiteral("mouseup"), QStringLiteral("1")});
        };
        QVERIFY(dragEdge(40));
        QTRY_COMPARE_WITH_TIMEOUT(sidebar->width(), 280, kServerWait);
        QVERIFY(dragEdge(100));
        QTRY_COMPARE_WITH_TIMEOUT(sidebar->width(), 300, kServerWait);
        QVERIFY(dragEdge(-200));
        QTRY_COMPARE_WITH_TIMEOUT(sidebar->width(), 220, kServerWait);
        QTRY_COMPARE(detailLeft(), 220 + 4);

        // Its toolbar control hides it, and shows it again as wide as it was.
        QWidget *toggle = visibleChild(&window, QStringLiteral("toggleSidebar"));
        QVERIFY(toggle);
        QCOMPARE(toggle->accessibleName(), QStringLiteral("Hide Sidebar"));
        QVERIFY(clickAt(onServer(toggle->mapToGlobal(toggle->rect().center()))));
        QTRY_VERIFY_WITH_TIMEOUT(!visibleChild(&window, QStringLiteral("sidebar")), kServerWait);
        QTRY_COMPARE(detailLeft(), 0);
        QCOMPARE(toggle->accessibleName(), QStringLiteral("Show Sidebar"));
        saveScreen(QStringLiteral("sidebar-hidden"));
        QVERIFY(clickAt(onServer(toggle->mapToGlobal(toggle->rect().center()))));
        QTRY_VERIFY_WITH_TIMEOUT(visibleChild(&window, QStringLiteral("sidebar")), kServerWait);
        QCOMPARE(sidebar->width(), 220);

        // The keys, pressed on the keyboard: hide, show, wider and narrower.
        const auto press = [](const char *keys) { return pointer({QStringLiteral("key"), QString::fromLatin1(keys)}); };
        QVERIFY(press("ctrl+alt+s"));
        QTRY_VERIFY_WITH_TIMEOUT(!visibleChild(&window, QStringLiteral("sidebar")), kServerWait);
        QVERIFY(press("ctrl+alt+s"));
        QTRY_VERIFY_WITH_TIMEOUT(visibleChild(&window, QStringLiteral("sidebar")), kServerWait);
        QVERIFY(press("ctrl+alt+bracketright"));
        QTRY_COMPARE_WITH_TIMEOUT(sidebar->width(), 240, kServerWait);
        QVERIFY(press("ctrl+alt+bracketleft"));
        QVERIFY(press("ctrl+alt+bracketleft"));
        QTRY_COMPARE_WITH_TIMEOUT(sidebar->width(), 220, kServerWait);

        // A page over the whole window and back: the sidebar as the user left it.
        QVERIFY(press("ctrl+alt+s"));
        QTRY_VERIFY_WITH_TIMEOUT(!visibleChild(&window, QStringLiteral("sidebar")), kServerWait);
        app.router.showMeetingPrep(QStringLiteral("event-1"), NavigationSource::home(), PrepTab::overviewAndTips);
        QTRY_VERIFY(visibleChild(&window, QStringLiteral("MeetingPrepView")));
        app.router.goBack();
        QTRY_VERIFY(visibleChild(&window, QStringLiteral("detailColumn")));
        QVERIFY(!visibleChild(&window, QStringLiteral("sidebar")));
        QVERIFY(press("ctrl+alt+s"));
        QTRY_VERIFY_WITH_TIMEOUT(visibleChild(&window, QStringLiteral("sidebar")), kServerWait);
        QCOMPARE(visibleChild(&window, QStringLiteral("sidebar"))->width(), 220);
    }

    void backToMeetingsShowsWhatHappenedMeanwhileOnTheFirstPage()
    {
        LocalBackend server;
        QVERIFY2(!server.url().isEmpty(), server.output().constData());
        AppFixture app(server.url());
        QVERIFY(signInWithTheTutorialSeen(app));
        MainWindow window(app.context());
        QVERIFY(showAndSettle(window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        app.router.selectTab(MainLayoutTab::meetings);
        const auto list = [&window] {
            return qobject_cast<MeetingsListView *>(visibleChild(&window, QStringLiteral("MeetingsListView")));
        };
        QTRY_VERIFY_WITH_TIMEOUT(list() && list()->viewModel()->meetings().size() == 30, kServerWait);
        QWidget *loadMore = visibleChild(&window, QStringLiteral("loadMore"));
        QVERIFY(loadMore);
        QScrollBar *bar = list()->findChild<QScrollArea *>()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        QTRY_COMPARE(loadMore->visibleRegion().boundingRect(), loadMore->rect());
        QVERIFY(clickAt(onServer(loadMore->mapToGlobal(loadMore->rect().center()))));
        QTRY_COMPARE_WITH_TIMEOUT(list()->viewModel()->meetings().size(), 60, kServerWait);
        QTRY_VERIFY(!list()->viewModel()->isLoading());

        // Scrolled into the second page, to a meeting of its middle, wholly in view once the list
        // has laid its cards out.
        QScrollArea *scroll = list()->findChild<QScrollArea *>();
        const QUuid secondPage = list()->viewModel()->meetings().at(45).id;
        MeetingCard *opened = nullptr;
        const auto inView = [&] {
            opened = nullptr;
            for (MeetingCard *card : scroll->widget()->findChildren<MeetingCard *>()) {
                if (card->meeting().id == secondPage)
                    opened = card;
            }
            if (!opened)
                return false;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); // laid out where it will be
            scroll->ensureWidgetVisible(opened);
            return opened->visibleRegion().boundingRect() == opened->rect();
        };
        QTRY_VERIFY_WITH_TIMEOUT(inView(), kServerWait);
        QVERIFY(clickAt(onServer(opened->mapToGlobal(opened->rect().center()))));
        QTRY_VERIFY_WITH_TIMEOUT(visibleChild(&window, QStringLiteral("backButton")), kServerWait);

        // Meanwhile a meeting is recorded and processed.
        LiveMeetingMetadata metadata;
        metadata.startedDateTimeUtc = QDateTime::currentDateTimeUtc();
        metadata.meetingTitleOrId = QStringLiteral("Renewal call with Fabrikam");
        const auto created = TestTasks::run(app.meetingTrackingAPIService.createMeeting(metadata));
        QVERIFY(created.succeeded());
        QVERIFY(TestTasks::run(app.meetingTrackingAPIService.processMeeting(created.value->id)).succeeded());

        QWidget *back = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((back = visibleChild(&window, QStringLiteral("backButton"))), kServerWait);
        QCOMPARE(back->accessibleName(), QStringLiteral("Back to Meetings"));
        QVERIFY(clickAt(onServer(back->mapToGlobal(back->rect().center()))));
        QTRY_VERIFY_WITH_TIMEOUT(list() && !list()->viewModel()->meetings().isEmpty()
                                     && list()->viewModel()->meetings().constFirst().id == QUuid(created.value->id),
                                 kServerWait);
        // The list anew: the first page only, the new meeting on top, at the top of the list.
        QTRY_VERIFY(!list()->viewModel()->isLoading());
        QCOMPARE(list()->viewModel()->meetings().size(), 30);
        QVERIFY(list()->viewModel()->hasMore());
        QCOMPARE(list()->findChild<QScrollArea *>()->verticalScrollBar()->value(), 0);
        saveScreen(QStringLiteral("back-to-meetings"));
    }

    // Signed in as the demo user through the browser on the local backend, registered here and done
    // with the tutorial.
    static bool signInWithTheTutorialSeen(AppFixture &app)
    {
        app.clock.set(QDateTime::currentDateTimeUtc()); // the backend's sign-in expires by the real clock
        app.onboardingState.setHasCompletedRegistration(true);
        app.onboardingState.setHasCompletedTutorial(true);
        return signInThroughBrowser(app);
    }

    // The fixture as a user's road to the main screen finds it, the tutorial not yet seen: the
    // session of an earlier run kept in the keychain, for a start that restores it, or nobody
    // signed in on an installation where nobody registered, for a newcomer's company.
    static bool prepareRoadToTheMainScreen(AppFixture &app, const LocalBackend &server, bool createsCompany)
    {
        app.clock.set(QDateTime::currentDateTimeUtc()); // the backend's sign-in expires by the real clock
        app.onboardingState.setHasCompletedRegistration(!createsCompany);
        app.onboardingState.setHasCompletedTutorial(false);
        if (createsCompany) {
            app.authentication.manager.setAuthenticationState(AuthenticationState::unauthenticated);
            return true;
        }
        // An earlier run signed in and left its tokens; this start restores them.
        AppFixture earlier(server.url());
        earlier.clock.set(app.clock.now());
        if (!signInThroughBrowser(earlier))
            return false;
        app.item.setStored(*earlier.item.stored());
        return true;
    }

    // Takes the road to the main screen in the shown window: the start-up task through "Checking
    // authentication...", or a newcomer's sign-up with an address the backend has never seen and
    // the company named, by real clicks and keys. `lastStep` runs right before the step that
    // brings the main screen (the session check let go, "Create" clicked).
    static void takeRoadToTheMainScreen(AppFixture &app, MainWindow &window, bool createsCompany,
                                        std::optional<QCoro::Task<void>> &startup,
                                        const std::function<void()> &lastStep)
    {
        if (!createsCompany) {
            startup.emplace(
                runStartupTask(&app.authentication.manager, &app.keptSpeechRecovery, &app.meetingSessionManager));
            QVERIFY(visibleChild(&window, QStringLiteral("LoadingAuthStateView")));
            lastStep();
            app.delay.elapse();
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(visibleChild(&window, QStringLiteral("RegisterStartView")), kServerWait);
        QTRY_VERIFY_WITH_TIMEOUT(!fadeRuns(window), kServerWait);
        AppDelegate delegate(app.authentication.oauth);
        auto *google = visibleChild(&window, QStringLiteral("RegisterStartView"))->findChild<OAuthButton *>();
        QVERIFY(google);
        QVERIFY(clickAt(onServer(google->mapToGlobal(google->rect().center()))));
        QTRY_VERIFY_WITH_TIMEOUT(!app.browser.opened().isEmpty(), kServerWait);
        delegate.openUrls({LocalBackend::chooseAccount(app.browser.opened().first(),
                                                       QStringLiteral("jo.newcomer@tailspin-toys.example"))});
        QTRY_VERIFY_WITH_TIMEOUT(visibleChild(&window, QStringLiteral("WorkAccountCompanyCreationView")), kServerWait);
        QTRY_VERIFY_WITH_TIMEOUT(!fadeRuns(window), kServerWait);
        auto *name = qobject_cast<QLineEdit *>(visibleChild(&window, QStringLiteral("companyName")));
        QVERIFY(name);
        QVERIFY(clickAt(onServer(name->mapToGlobal(name->rect().center()))));
        QTRY_VERIFY_WITH_TIMEOUT(name->hasFocus(), kServerWait);
        QTest::keyClicks(name, QStringLiteral("Tailspin Toys"));
        QWidget *create = visibleChild(&window, QStringLiteral("createCompany"));
        QVERIFY(create && create->isEnabled());
        lastStep();
        QVERIFY(clickAt(onServer(create->mapToGlobal(create->rect().center()))));
    }

    void theTutorialFadesInWithTheMainLayout_data()
    {
        QTest::addColumn<bool>("createsCompany");
        QTest::newRow("a start that restores the session") << false;
        QTest::newRow("a company created") << true;
    }

    // "Getting Started" as the X server shows it on the two roads a user takes to it: a start that
    // restores the session through "Checking authentication...", and a newcomer's company created.
    // The home background beneath the tutorial's veil darkens through in-between shades as the
    // screen fades in (stepped on the test's clock, a grab of the screen after each step), never
    // from the bare background to the veiled one in one frame; and each slide comes with its
    // picture, none with a grey box and a spinner.
    void theTutorialFadesInWithTheMainLayout()
    {
        QFETCH(bool, createsCompany);
        LocalBackend server;
        QVERIFY2(!server.url().isEmpty(), server.output().constData());
        AppFixture app(server.url());
        const LocalConfiguration configuration(app.configuration, server.url()); // the pictures from the backend
        QVERIFY(prepareRoadToTheMainScreen(app, server, createsCompany));
        // The main screen's fade is held at its start, as the change that brings the screen is
        // told, to be stepped.
        bool held = false;
        MainWindow window(app.context());
        const auto hold = [&held, &window] {
            held = held || (window.findChild<MainLayoutView *>() && holdAnimationsOnceAFadeRuns(window));
        };
        connect(&app.authentication.manager, &AuthenticationManager::authenticationStateChanged, &window, hold);
        connect(&app.appState, &AppState::currentCompanyChanged, &window, hold);
        QVERIFY(showAndSettle(window));
        std::optional<QCoro::Task<void>> startup;
        takeRoadToTheMainScreen(app, window, createsCompany, startup, [] {});
        if (QTest::currentTestFailed())
            return;

        QTRY_VERIFY2_WITH_TIMEOUT(held, "no fade brought the main screen", kServerWait);
        auto *home = window.findChild<HomeView *>();
        QVERIFY2(home, "no home screen came");
        auto *tutorial = window.findChild<OnboardingTutorialView *>();
        QVERIFY2(tutorial, "no tutorial came with the main screen");
        const auto slidePicture = [tutorial] {
            const auto *slide = tutorial->findChild<TutorialSlideView *>();
            return slide ? slide->picture() : TutorialSlideView::Picture::none;
        };
        const TutorialSlideView::Picture firstPicture = slidePicture();
        // Beside the card, in the home screen's empty margin at the right, below the toolbar.
        const QPoint spot = onServer(home->mapToGlobal(QPoint(home->width() - 40, 112)));
        QList<QColor> shades{grabScreen().pixelColor(spot)};
        for (int step = 0; step < 100 && stepHeldAnimations(window, 20); ++step)
            shades.append(grabScreen().pixelColor(spot));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // what the fades drew over
        window.repaint();
        QTRY_VERIFY_WITH_TIMEOUT(!fadeRuns(window), kServerWait);
        shades.append(grabScreen().pixelColor(spot));
        saveScreen(QStringLiteral("tutorial-arrived-%1").arg(createsCompany ? "company" : "restart"));

        // The home background under the whole veil (0.6 of it shows through) is the app's.
        const QColor veiled = shades.constLast();
        const QColor background = Color::appBackground().light();
        const int bare = qRound(veiled.red() / 0.6);
        QVERIFY2(std::abs(bare - background.red()) <= 6,
                 qPrintable(QStringLiteral("%1 at the end: no veiled home background there").arg(veiled.name())));
        // Darkening by no more than 40 % of the veil's depth in one step, through shades between.
        const int depth = bare - veiled.red();
        QSet<int> between;
        int largestStep = 0;
        for (qsizetype index = 1; index < shades.size(); ++index) {
            largestStep = std::max(largestStep, shades.at(index - 1).red() - shades.at(index).red());
            if (shades.at(index).red() < bare - 3 && shades.at(index).red() > veiled.red() + 3)
                between.insert(shades.at(index).red());
        }
        QStringList seen;
        for (const QColor &shade : shades)
            seen.append(shade.name());
        QVERIFY2(largestStep <= depth * 2 / 5 && between.size() >= 3,
                 qPrintable(QStringLiteral("%1 shades between %2 and %3, a step of %4: %5")
                                .arg(between.size())
                                .arg(QColor(bare, bare, bare).name(), veiled.name())
                                .arg(largestStep)
                                .arg(seen.join(QLatin1Char(' ')))));

        // Each slide shows with its picture from its first frame, the next one reached with a click.
        QVERIFY2(firstPicture == TutorialSlideView::Picture::loaded, "the first slide shows no picture as it comes");
        for (int slide = 2; slide <= tutorial->slides().size(); ++slide) {
            QWidget *next = visibleChild(&window, QStringLiteral("nextSlide"));
            QVERIFY(next);
            const int before = tutorial->currentSlide();
            QVERIFY(clickAt(onServer(next->mapToGlobal(next->rect().center()))));
            QTRY_VERIFY_WITH_TIMEOUT(tutorial->currentSlide() != before, kServerWait);
            QVERIFY2(slidePicture() != TutorialSlideView::Picture::loading,
                     qPrintable(QStringLiteral("slide %1 shows a spinner for its picture").arg(slide)));
            QTRY_VERIFY_WITH_TIMEOUT(!fadeRuns(window), kServerWait);
        }
    }

    void screensFadeInOverTheirTimeOnABusyMachine_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<int>("milliseconds");
        QTest::newRow("a start that restores the session") << QStringLiteral("restart") << 300;
        QTest::newRow("a company created") << QStringLiteral("company") << 300;
        QTest::newRow("a meeting's page opened") << QStringLiteral("meeting") << 200;
    }

    // The screen that comes on the user's road fades in over its whole time also where the machine
    // is busy: this thread shares its core with a busy loop while the screen comes, so laying the
    // new screen out and taking its pictures take a good part of the fade's time. Every frame the
    // window puts on the screen is grabbed (a strip along each side). The first frame that shows
    // anything of the change shows little of it, and frames in between follow for a good part of
    // the fade's time (0.3 s for a screen, 0.2 s for a meeting's page).
    void screensFadeInOverTheirTimeOnABusyMachine()
    {
        QFETCH(QString, road);
        QFETCH(int, milliseconds);
        LocalBackend server;
        QVERIFY2(!server.url().isEmpty(), server.output().constData());
        AppFixture app(server.url());
        const LocalConfiguration configuration(app.configuration, server.url()); // the pictures from the backend
        const bool toTheMainScreen = road != QLatin1String("meeting");
        if (toTheMainScreen) {
            QVERIFY(prepareRoadToTheMainScreen(app, server, road == QLatin1String("company")));
        } else {
            QVERIFY(signInWithTheTutorialSeen(app));
        }
        MainWindow window(app.context());
        QVERIFY(showAndSettle(window));
        std::optional<BusyCore> busy;
        std::optional<FrameRecorder> recorder;
        const auto recordOnABusyCore = [&] {
            QVERIFY(waitForRest(&window));
            busy.emplace();
            QVERIFY(busy->isBusy());
            recorder.emplace(window);
        };
        std::optional<QCoro::Task<void>> startup;
        if (toTheMainScreen) {
            takeRoadToTheMainScreen(app, window, road == QLatin1String("company"), startup, recordOnABusyCore);
            if (QTest::currentTestFailed())
                return;
            QTRY_VERIFY_WITH_TIMEOUT(window.findChild<MainLayoutView *>(), kServerWait);
        } else {
            app.router.selectTab(MainLayoutTab::meetings);
            const auto list = [&window] { return window.findChild<MeetingsListView *>(); };
            QTRY_VERIFY_WITH_TIMEOUT(
                list() && !list()->viewModel()->meetings().isEmpty() && !list()->viewModel()->isLoading(), kServerWait);
            recordOnABusyCore();
            if (QTest::currentTestFailed())
                return;
            // The first card wholly in view.
            MeetingCard *card = nullptr;
            for (MeetingCard *shown : list()->findChildren<MeetingCard *>()) {
                if (!card && !shown->rect().isEmpty() && shown->visibleRegion().boundingRect() == shown->rect())
                    card = shown;
            }
            QVERIFY(card);
            QVERIFY(clickAt(onServer(card->mapToGlobal(card->rect().center()))));
            QTRY_VERIFY_WITH_TIMEOUT(window.findChild<MeetingDetailView *>(), kServerWait);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!fadeRuns(window), kServerWait);
        busy.reset();
        QVERIFY(waitForRest(&window));
        const QImage start = recorder->start().strips;
        const QImage end = recorder->grab().strips;
        const QList<FrameRecorder::Frame> frames = recorder->frames();
        recorder.reset();
        saveScreen(QStringLiteral("faded-in-%1").arg(road));

        QVERIFY2(changedPixels(start, end) >= 2000, "the change shows too little at the window's sides to be graded");
        QList<std::pair<qint64, qreal>> shares;
        QStringList seen;
        for (const FrameRecorder::Frame &frame : frames) {
            shares.append({frame.milliseconds, shareOfChange(frame.strips, start, end)});
            seen.append(QStringLiteral("%1 ms: %2").arg(frame.milliseconds).arg(shares.constLast().second, 0, 'f', 2));
        }
        const QString told = seen.join(QStringLiteral(", "));
        const auto firstAt = [&shares](const std::function<bool(qreal)> &shows) {
            return std::find_if(shares.cbegin(), shares.cend(),
                                [&shows](const auto &share) { return shows(share.second); });
        };
        // A twentieth of the change is in sight (less may be the pointer's hover on what it clicks).
        const auto firstChanged = firstAt([](qreal share) { return share > 0.05; });
        const auto firstWhole = firstAt([](qreal share) { return share > 0.98; });
        QVERIFY2(firstChanged != shares.cend() && firstWhole != shares.cend(), qPrintable(told));
        QVERIFY2(firstChanged->second <= 0.25,
                 qPrintable(QStringLiteral("the first frame of the change shows %1 of it: %2")
                                .arg(firstChanged->second, 0, 'f', 2)
                                .arg(told)));
        // From the first frame that shows anything of the change to the first that shows all of
        // it, through frames between: at least two fifths of the fade's time (about four fifths
        // where each frame comes in time; a grab taken a little late for its frame counts less).
        const qint64 inSight = firstWhole->first - firstChanged->first;
        const auto between = std::distance(firstChanged, firstWhole);
        QVERIFY2(inSight >= milliseconds * 2 / 5 && between >= 3,
                 qPrintable(QStringLiteral("the change is in sight for %1 ms, in %2 frames: %3")
                                .arg(inSight)
                                .arg(between)
                                .arg(told)));
    }

    void cleanupTestCase() { m_panel.reset(); }

    // What the tests' "it stays there" rests on: once the window manager has answered a round trip,
    // it has moved a window it was asked to move before; a round trip to the X server alone would
    // often see the window where it was.
    void aRoundTripThroughTheWindowManagerSeesWhatItDid()
    {
        QWidget window;
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(windowManagerRoundTrip());
        const auto id = xcb_window_t(window.winId());
        for (int move = 1; move <= 10; ++move) {
            const QRect before = frameOnScreen(id);
            window.move(window.pos() + QPoint(move % 2 ? 13 : -11, 7));
            QVERIFY2(windowManagerRoundTrip(), "the window manager does not answer");
            QVERIFY2(frameOnScreen(id) != before, qPrintable(QStringLiteral("move %1 not seen").arg(move)));
        }
    }

    void signedOutEveryControlIsReachable()
    {
        AppFixture app;
        app.authentication.manager.setAuthenticationState(AuthenticationState::unauthenticated);
        MainWindow window(app.context());
        QVERIFY(showAndSettle(window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(waitForRest(&window));
        checkWindowFits(window);
        if (QTest::currentTestFailed())
            return;
        saveScreen(QStringLiteral("signed-out"));

        // "Continue to test mode", reached with Tab (which scrolls it into view where needed).
        auto *testMode = qobject_cast<QAbstractButton *>(visibleChild(&window, QStringLiteral("continueToTestMode")));
        QVERIFY(testMode);
        for (int step = 0; step < 30 && QApplication::focusWidget() != testMode; ++step)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), testMode);
        QString fault = outOfReach(window, testMode);
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("Continue to test mode: ") + fault));

        // While the browser signs in: "Back to Login", clicked for real, goes back.
        app.authentication.manager.setAuthenticationState(AuthenticationState::authenticating);
        QTRY_VERIFY(visibleChild(&window, QStringLiteral("backToLogin")));
        QVERIFY(waitForRest(&window));
        saveScreen(QStringLiteral("signing-in"));
        QWidget *back = visibleChild(&window, QStringLiteral("backToLogin"));
        fault = outOfReach(window, back);
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("Back to Login: ") + fault));
        QVERIFY(clickAt(onServer(back->mapToGlobal(back->rect().center()))));
        QTRY_COMPARE_WITH_TIMEOUT(app.authentication.manager.authenticationState(),
                                  AuthenticationState::unauthenticated, kServerWait);
    }
};

QTEST_MAIN(WindowFitX11Test)
#include "tst_window_fit_x11.moc"
