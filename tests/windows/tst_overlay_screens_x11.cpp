// The in-meeting overlay follows the screens on an X server whose screens RandR changes (Xorg with
// the dummy video driver, own_display.sh with VERBALO_TEST_X_SERVER=dummy): a pill shown on a
// screen that goes away comes onto the one left at once, and a pill left partly outside a screen
// that shrinks comes wholly inside it. Read back from the X server each time. The screens' watch
// also tells when another screen becomes the primary one, and when the desktop's settings give the
// screens another DPI (the test is the display's XSETTINGS manager).
#include "overlay/meeting_assistant_view.h"
#include "overlay/screen_change_watch.h"
#include "overlay_rig.h"
#include "support/fake_appearance.h"
#include "support/shared_image_loader.h"
#include "support/task_runner.h"
#include "x11_desktop.h"
#include "xsettings_manager.h"

#include <QApplication>

#include <QDir>
#include <QScreen>
#include <QtTest>

using namespace X11Desktop;

namespace {

// Runs xrandr with `arguments`; true when it succeeded.
bool xrandr(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xrandr"), arguments);
    if (!process.waitForStarted() || !process.waitForFinished(kServerWait))
        return false;
    if (process.exitCode() != 0)
        qWarning() << "xrandr" << arguments << process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString screensText()
{
    QStringList screens;
    const QList<QScreen *> all = QGuiApplication::screens();
    for (const QScreen *screen : all)
        screens.append(QDebug::toString(screen->geometry()));
    return screens.join(QStringLiteral(", "));
}

} // namespace

class OverlayScreensX11Test : public QObject
{
    Q_OBJECT

    XSettingsManager &m_settings;
    FakeAppearance m_appearance{ColorScheme::light};
    SharedImageLoader m_images;

    // The panel lies wholly on the screen at `screen`, on the X server too.
    static bool isWhollyOn(Overlay &overlay, const QRect &screen)
    {
        const QRect frame = overlay.panel.frame();
        return screen.contains(frame) && frameOnScreen(overlay.windowId()) == frame;
    }

    static QByteArray whereIs(Overlay &overlay, const QRect &screen)
    {
        return QStringLiteral("the pill at %1, on the server at %2, the screen %3")
            .arg(QDebug::toString(overlay.panel.frame()), QDebug::toString(frameOnScreen(overlay.windowId())),
                 QDebug::toString(screen))
            .toUtf8();
    }

    void saveScreen(const QString &step)
    {
        const QString directory = qEnvironmentVariable("VERBALO_SCREENSHOT_DIR");
        if (!directory.isEmpty())
            grabScreen().save(QDir(directory).filePath(QStringLiteral("screens-%1.png").arg(step)));
    }

public:
    explicit OverlayScreensX11Test(XSettingsManager &settings)
        : m_settings(settings)
    {
    }

private Q_SLOTS:
    void initTestCase();
    void aNewPrimaryScreenIsTold();
    void aNewDpiIsTold();
    void thePillFollowsTheScreens();
};

void OverlayScreensX11Test::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "runs on an X server");
    Q_INIT_RESOURCE(app_images);
    QVERIFY2(m_settings.owns(), "the display's XSETTINGS manager");
    QVERIFY2(QGuiApplication::primaryScreen()->devicePixelRatio() == 1.0, "counts Qt's pixels as the server's");
    // Two screens side by side: 1280×720 and, right of it, 1024×768.
    QVERIFY2(xrandr({QStringLiteral("--output"), QStringLiteral("DUMMY0"), QStringLiteral("--mode"),
                     QStringLiteral("1280x720")}),
             "xrandr on Xorg's dummy driver (VERBALO_TEST_X_SERVER=dummy)");
    xrandr({QStringLiteral("--addmode"), QStringLiteral("DUMMY1"), QStringLiteral("1024x768")}); // there already?
    QVERIFY(xrandr({QStringLiteral("--output"), QStringLiteral("DUMMY1"), QStringLiteral("--mode"),
                    QStringLiteral("1024x768"), QStringLiteral("--right-of"), QStringLiteral("DUMMY0")}));
    QTRY_VERIFY2_WITH_TIMEOUT(QGuiApplication::screens().size() == 2, qPrintable(screensText()), kServerWait);
}

void OverlayScreensX11Test::aNewPrimaryScreenIsTold()
{
    ScreenChangeWatch watch;
    QSignalSpy changed(&watch, &ScreenChangeWatch::changed);
    for (const char *output : {"DUMMY1", "DUMMY0"}) {
        changed.clear();
        QVERIFY(xrandr({QStringLiteral("--output"), QString::fromLatin1(output), QStringLiteral("--primary")}));
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::primaryScreen()->name(), QString::fromLatin1(output), kServerWait);
        QTRY_VERIFY2_WITH_TIMEOUT(!changed.isEmpty(), output, kServerWait);
    }
}

// The desktop's font DPI changes while Qt's scale stays (scaling off): the screens keep their
// geometry, and only their DPI tells of the change.
void OverlayScreensX11Test::aNewDpiIsTold()
{
    ScreenChangeWatch watch;
    QSignalSpy changed(&watch, &ScreenChangeWatch::changed);
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect geometry = screen->geometry();
    for (const int dpi : {144, 120, 96}) {
        changed.clear();
        m_settings.setDpi(dpi);
        QTRY_COMPARE_WITH_TIMEOUT(screen->logicalDotsPerInch(), qreal(dpi), kServerWait);
        QCOMPARE(screen->geometry(), geometry);
        QTRY_VERIFY2_WITH_TIMEOUT(!changed.isEmpty(), qPrintable(QStringLiteral("Xft/DPI %1").arg(dpi)), kServerWait);
    }
}

void OverlayScreensX11Test::thePillFollowsTheScreens()
{
    Overlay overlay;
    // The pill in the middle of the right-hand screen.
    overlay.placement.rememberPosition(MeetingViewMode::assistant, QPoint(1280 + 400, 350));
    QVERIFY(TestTasks::run(overlay.coordinator.startManualMeeting(QStringLiteral("Manual Meeting"))).finished);
    QTRY_VERIFY_WITH_TIMEOUT(overlay.shown<MeetingAssistantView>(), kServerWait);
    QTRY_VERIFY_WITH_TIMEOUT(isWhollyOn(overlay, QRect(1280, 0, 1024, 768)), kServerWait);
    saveScreen(QStringLiteral("1-on-the-right-screen"));

    // The right-hand screen goes: the pill comes onto the left one, at its nearest edge.
    QVERIFY(xrandr({QStringLiteral("--output"), QStringLiteral("DUMMY1"), QStringLiteral("--off")}));
    QTRY_VERIFY2_WITH_TIMEOUT(QGuiApplication::screens().size() == 1, qPrintable(screensText()), kServerWait);
    const QRect left = QGuiApplication::primaryScreen()->availableGeometry();
    QTRY_VERIFY2_WITH_TIMEOUT(isWhollyOn(overlay, left), whereIs(overlay, left).constData(), kServerWait);
    QCOMPARE(overlay.panel.frame().right(), left.right());
    saveScreen(QStringLiteral("2-right-screen-gone"));

    // The screen left shrinks to 1024×576: the pill, at its right edge, comes inside.
    QVERIFY(xrandr(
        {QStringLiteral("--output"), QStringLiteral("DUMMY0"), QStringLiteral("--mode"), QStringLiteral("1024x576")}));
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1024, 576), kServerWait);
    const QRect shrunk = QGuiApplication::primaryScreen()->availableGeometry();
    QTRY_VERIFY2_WITH_TIMEOUT(isWhollyOn(overlay, shrunk), whereIs(overlay, shrunk).constData(), kServerWait);
    QVERIFY(overlay.shown<MeetingAssistantView>());
    saveScreen(QStringLiteral("3-screen-shrunk"));
    overlay.panel.orderOut();
}

int main(int argc, char *argv[])
{
    // The display's settings manager, at the usual 96 dpi, is up before the application connects.
    XSettingsManager settings(96);
    QApplication app(argc, argv);
    QTEST_DISABLE_KEYPAD_NAVIGATION
    OverlayScreensX11Test test(settings);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_overlay_screens_x11.moc"
