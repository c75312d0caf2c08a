// The X11 window layer on a real X server with openbox: the frontmost application, the order of
// windows, what counts as on screen, windows that vanish, failed reads, and the activation
// signal with its de-duplication.
#include "platform/windows/x11_window_system.h"
#include "support/task_runner.h"
#include "x11_client_process.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QtTest>

namespace {
const QString kChromeId = QStringLiteral("com.google.Chrome");

// The listing, or none when it threw.
std::optional<QList<WindowInfo>> list(X11WindowSystem &windows)
{
    auto outcome = TestTasks::run(windows.windows());
    if (!outcome.succeeded())
        return std::nullopt;
    return *outcome.value;
}

std::optional<WindowInfo> find(const QList<WindowInfo> &windows, WindowId id)
{
    for (const WindowInfo &window : windows) {
        if (window.id == id)
            return window;
    }
    return std::nullopt;
}

qsizetype indexOf(const QList<WindowInfo> &windows, WindowId id)
{
    for (qsizetype index = 0; index < windows.size(); ++index) {
        if (windows.at(index).id == id)
            return index;
    }
    return -1;
}

// Lets the layer handle what the server has told it so far: a listing waits for the server's
// answers, which come after every notification sent before them, and the notifications read on
// the way are handled from the event loop.
void settle(X11WindowSystem &windows)
{
    (void)list(windows);
    QCoreApplication::processEvents();
}

QString bundleOf(const std::optional<WindowApplication> &application)
{
    return application ? application->bundleIdentifier : QString();
}
} // namespace

class X11WindowSystemTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void windowsAndTheirOwners();
    void frontToBackOrder();
    void onScreen();
    void vanishedWindowsAreLeftOut();
    void unreadableListFails();
    void activationIsSentWhenTheApplicationChanges();
    void activatingAnApplication();
    void withoutAServer();
};

void X11WindowSystemTest::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "x11 tests run inside scripts/test-services.sh, which starts Xvfb and openbox");
}

void X11WindowSystemTest::windowsAndTheirOwners()
{
    X11ClientProcess client;
    QVERIFY(client.isReady());
    X11WindowSystem system(QCoreApplication::applicationPid());
    QVERIFY(system.isConnected());
    const quint32 meet = client.open(QStringLiteral("meet"), QStringLiteral("chromium"), QStringLiteral("Chromium"),
                                     QStringLiteral("Réunion – équipe - Chromium"));
    const quint32 bare = client.open(QStringLiteral("bare"), QString(), QString(), QStringLiteral("no class"));
    QVERIFY(meet && bare);

    const auto windows = list(system);
    QVERIFY(windows);
    const auto found = find(*windows, meet);
    QVERIFY(found);
    QCOMPARE(found->title, QStringLiteral("Réunion – équipe - Chromium")); // UTF-8, as the window wrote it
    QVERIFY(found->owner);
    QCOMPARE(found->owner->bundleIdentifier, kChromeId);
    QCOMPARE(found->owner->name, QStringLiteral("Chromium"));
    QCOMPARE(found->owner->processId, std::optional<qint64>(client.processId()));
    QVERIFY(found->isOnScreen);
    // The frame holds the 400 by 300 client area and openbox's decorations.
    QVERIFY2(found->frame.width() >= 400 && found->frame.height() > 300, qPrintable(QStringLiteral("%1x%2").arg(found->frame.width()).arg(found->frame.height())));
    QVERIFY(!find(*windows, bare)->owner);

    QVERIFY(client.act(QStringLiteral("title"), QStringLiteral("meet"), QStringLiteral("Meet - abc-defg-hij - Chromium")));
    QCOMPARE(find(*list(system), meet)->title, QStringLiteral("Meet - abc-defg-hij - Chromium"));
}

void X11WindowSystemTest::frontToBackOrder()
{
    X11ClientProcess client;
    X11WindowSystem system(QCoreApplication::applicationPid());
    const quint32 first = client.open(QStringLiteral("a"), QStringLiteral("xterm"), QStringLiteral("XTerm"), QStringLiteral("first"));
    const quint32 second = client.open(QStringLiteral("b"), QStringLiteral("xterm"), QStringLiteral("XTerm"), QStringLiteral("second"));
    QVERIFY(client.act(QStringLiteral("activate"), QStringLiteral("a")));
    QTRY_VERIFY(indexOf(*list(system), first) < indexOf(*list(system), second));
    QVERIFY(client.act(QStringLiteral("activate"), QStringLiteral("b")));
    QTRY_VERIFY(indexOf(*list(system), second) < indexOf(*list(system), first));
    QCOMPARE(indexOf(*list(system), second), 0);
}

void X11WindowSystemTest::onScreen()
{
    X11ClientProcess client;
    X11WindowSystem system(QCoreApplication::applicationPid());
    const quint32 minimised = client.open(QStringLiteral("m"), QStringLiteral("zoom"), QStringLiteral("zoom"), QStringLiteral("Zoom Meeting"));
    const quint32 elsewhere = client.open(QStringLiteral("d"), QStringLiteral("zoom"), QStringLiteral("zoom"), QStringLiteral("Zoom Webinar"));
    const quint32 shown = client.open(QStringLiteral("s"), QStringLiteral("zoom"), QStringLiteral("zoom"), QStringLiteral("Zoom"));
    QVERIFY(client.act(QStringLiteral("minimize"), QStringLiteral("m")));
    QVERIFY(client.act(QStringLiteral("desktop"), QStringLiteral("d"), QStringLiteral("1")));
    const auto windows = list(system);
    QVERIFY(windows);
    QVERIFY(find(*windows, minimised) && !find(*windows, minimised)->isOnScreen);
    QVERIFY(find(*windows, elsewhere) && !find(*windows, elsewhere)->isOnScreen);
    QVERIFY(find(*windows, shown)->isOnScreen);
}

// A window that is gone by the time it is read is left out; the rest of the list stands.
void X11WindowSystemTest::vanishedWindowsAreLeftOut()
{
    X11ClientProcess client;
    X11WindowSystem system(QCoreApplication::applicationPid());
    const quint32 kept = client.open(QStringLiteral("k"), QStringLiteral("xterm"), QStringLiteral("XTerm"), QStringLiteral("kept"));
    const quint32 gone = client.open(QStringLiteral("g"), QStringLiteral("xterm"), QStringLiteral("XTerm"), QStringLiteral("gone"));
    QVERIFY(client.act(QStringLiteral("close"), QStringLiteral("g")));
    // The window manager's list still names the closed window, as when it closes mid-read.
    QVERIFY(client.command({QStringLiteral("stacking"), QString::number(gone), QString::number(kept)}));
    QTRY_VERIFY(list(system) && !find(*list(system), gone) && find(*list(system), kept));
}

void X11WindowSystemTest::unreadableListFails()
{
    X11ClientProcess client;
    X11WindowSystem system(QCoreApplication::applicationPid());
    const quint32 window = client.open(QStringLiteral("w"), QStringLiteral("xterm"), QStringLiteral("XTerm"), QStringLiteral("w"));
    QVERIFY(client.command({QStringLiteral("unlist")}));
    auto outcome = TestTasks::run(system.windows());
    QTRY_VERIFY((outcome = TestTasks::run(system.windows())).error<WindowSystemError>().has_value());
    QCOMPARE(outcome.error<WindowSystemError>()->description(), QStringLiteral("The window manager lists no windows"));
    // Once the window manager lists its windows again, so does the layer.
    QVERIFY(client.command({QStringLiteral("stacking"), QString::number(window)}));
    QTRY_VERIFY(list(system) && find(*list(system), window));
}

// Sent when the owner of the active window changes; not between two windows of one application,
// never for Verbalo's own windows.
void X11WindowSystemTest::activationIsSentWhenTheApplicationChanges()
{
    X11ClientProcess client;
    X11WindowSystem system(QCoreApplication::applicationPid());
    QSignalSpy activations(&system, &WindowSystem::applicationActivated);
    client.open(QStringLiteral("c1"), QStringLiteral("chromium"), QStringLiteral("Chromium"), QStringLiteral("Meet - abc"));
    client.open(QStringLiteral("c2"), QStringLiteral("chromium"), QStringLiteral("Chromium"), QStringLiteral("Docs"));
    client.open(QStringLiteral("x"), QStringLiteral("xterm"), QStringLiteral("XTerm"), QStringLiteral("shell"));
    client.open(QStringLiteral("own"), QStringLiteral("verbalo"), QStringLiteral("Verbalo"), QStringLiteral("Verbalo"),
                QCoreApplication::applicationPid());
    activations.clear();
    const auto sent = [&activations] {
        QStringList bundles;
        for (const QList<QVariant> &arguments : activations)
            bundles.append(arguments.first().value<WindowApplication>().bundleIdentifier);
        return bundles;
    };

    QVERIFY(client.act(QStringLiteral("activate"), QStringLiteral("c1")));
    QTRY_COMPARE(sent(), QStringList{kChromeId});
    QCOMPARE(bundleOf(system.frontmostApplication()), kChromeId);
    QCOMPARE(activations.first().first().value<WindowApplication>().processId, std::optional<qint64>(client.processId()));

    QVERIFY(client.act(QStringLiteral("activate"), QStringLiteral("c2"))); // same application
    settle(system);
    QVERIFY(client.act(QStringLiteral("activate"), QStringLiteral("x")));
    QTRY_COMPARE(sent(), (QStringList{kChromeId, QStringLiteral("x11.wmclass.xterm")}));

    QVERIFY(client.act(QStringLiteral("activate"), QStringLiteral("own"))); // Verbalo's own window
    settle(system);
    QCOMPARE(bundleOf(system.frontmostApplication()), QStringLiteral("x11.wmclass.xterm"));
    // Back from Verbalo to the application it came from: an activation like any other.
    QVERIFY(client.act(QStringLiteral("activate"), QStringLiteral("x")));
    QTRY_COMPARE(sent(), (QStringList{kChromeId, QStringLiteral("x11.wmclass.xterm"), QStringLiteral("x11.wmclass.xterm")}));
    QVERIFY(client.act(QStringLiteral("activate"), QStringLiteral("c1")));
    QTRY_COMPARE(sent(), (QStringList{kChromeId, QStringLiteral("x11.wmclass.xterm"), QStringLiteral("x11.wmclass.xterm"),
                                      kChromeId}));
    QCOMPARE(bundleOf(system.frontmostApplication()), kChromeId);

    // No window active for a moment (the focus on its way to another window): the application
    // stays in front, and coming back to it is an activation.
    QVERIFY(client.act(QStringLiteral("nofocus"), QString()));
    settle(system);
    QCOMPARE(bundleOf(system.frontmostApplication()), kChromeId);
    QVERIFY(client.act(QStringLiteral("activate"), QStringLiteral("c2")));
    QTRY_COMPARE(sent().size(), 5);
    QCOMPARE(sent().last(), kChromeId);
    QCOMPARE(bundleOf(system.frontmostApplication()), kChromeId);
}

void X11WindowSystemTest::activatingAnApplication()
{
    X11ClientProcess client;
    X11WindowSystem system(QCoreApplication::applicationPid());
    client.open(QStringLiteral("z"), QStringLiteral("zoom"), QStringLiteral("zoom"), QStringLiteral("Zoom Meeting"));
    client.open(QStringLiteral("x"), QStringLiteral("xterm"), QStringLiteral("XTerm"), QStringLiteral("shell"));
    QVERIFY(client.act(QStringLiteral("activate"), QStringLiteral("x")));
    QTRY_COMPARE(bundleOf(system.frontmostApplication()), QStringLiteral("x11.wmclass.xterm"));
    QVERIFY(client.act(QStringLiteral("minimize"), QStringLiteral("z")));

    const WindowApplication zoom{QStringLiteral("us.zoom.xos"), QStringLiteral("Zoom"), client.processId()};
    QCOMPARE(TestTasks::run(system.activateApplication(zoom)).value, std::optional<bool>(true));
    QTRY_COMPARE(bundleOf(system.frontmostApplication()), QStringLiteral("us.zoom.xos"));
    QTRY_VERIFY(list(system)->first().isOnScreen); // restored and in front
    QCOMPARE(list(system)->first().owner->bundleIdentifier, QStringLiteral("us.zoom.xos"));

    const WindowApplication absent{QStringLiteral("com.brave.Browser"), QStringLiteral("Brave"), 1};
    QCOMPARE(TestTasks::run(system.activateApplication(absent)).value, std::optional<bool>(false));
}

void X11WindowSystemTest::withoutAServer()
{
    X11WindowSystem system(QCoreApplication::applicationPid(), QByteArrayLiteral(":987"));
    QVERIFY(!system.isConnected());
    QVERIFY(!system.frontmostApplication());
    QVERIFY(TestTasks::run(system.windows()).error<WindowSystemError>());
    QCOMPARE(TestTasks::run(system.activateApplication({})).value, std::optional<bool>(false));
}

QTEST_GUILESS_MAIN(X11WindowSystemTest)
#include "tst_x11_window_system.moc"
