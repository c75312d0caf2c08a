// The in-meeting overlay follows the screens on an X server whose screens RandR changes (Xorg with
// the dummy video driver, own_display.sh with VERBALO_TEST_X_SERVER=dummy): a pill shown on a
// screen that goes away comes onto the one left at once, and a pill left partly outside a screen
// that shrinks comes wholly inside it. Read back from the X server each time. The screens' watch
// also tells when another screen becomes the primary one, and when the desktop's settings give the
// screens another DPI (the test is the display's XSETTINGS manager). With Qt's scaling on, a new
// DPI is a new display scale: the pill stays where it shows on its screen, at the new scale's size,
// and its menu unfolds from there.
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

// Whether Qt scales its windows by the desktop's DPI (its default) rather than counting the
// server's pixels as its own.
bool qtScales()
{
    return qEnvironmentVariable("QT_ENABLE_HIGHDPI_SCALING") != QLatin1String("0");
}

// The part of the screen that shows otherwise in `shot` than on the bare `desktop`.
QRect changedPart(const QImage &desktop, const QImage &shot)
{
    QRect changed;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (shot.pixel(x, y) != desktop.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
        }
    }
    return changed;
}

// At most `pixels` device pixels apart on each axis.
bool near(QPoint a, QPoint b, int pixels)
{
    return qAbs(a.x() - b.x()) <= pixels && qAbs(a.y() - b.y()) <= pixels;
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
        const QString scaling = qtScales() ? QStringLiteral("scaled") : QStringLiteral("unscaled");
        if (!directory.isEmpty())
            grabScreen().save(QDir(directory).filePath(QStringLiteral("screens-%1-%2.png").arg(scaling, step)));
    }

    // The name of a screenshot of the current row at `dpi`.
    static QString rowStep(int dpi)
    {
        return QStringLiteral("dpi-%1-%2")
            .arg(QString::fromLatin1(QTest::currentDataTag())
                     .replace(QStringLiteral(", "), QStringLiteral("-"))
                     .replace(QLatin1Char(' '), QLatin1Char('-')))
            .arg(dpi);
    }

public:
    explicit OverlayScreensX11Test(XSettingsManager &settings)
        : m_settings(settings)
    {
    }

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void aNewPrimaryScreenIsTold();
    void aNewDpiIsTold();
    void thePillKeepsItsPlaceAtANewDpi_data();
    void thePillKeepsItsPlaceAtANewDpi();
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

// Each test starts at the usual 96 dpi with the left screen the primary one, whatever the one before
// left.
void OverlayScreensX11Test::cleanup()
{
    if (QGuiApplication::primaryScreen()->name() != QLatin1String("DUMMY0")) {
        QVERIFY(xrandr({QStringLiteral("--output"), QStringLiteral("DUMMY0"), QStringLiteral("--primary")}));
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::primaryScreen()->name(), QStringLiteral("DUMMY0"), kServerWait);
    }
    m_settings.setDpi(96);
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::primaryScreen()->devicePixelRatio(), 1.0, kServerWait);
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

void OverlayScreensX11Test::thePillKeepsItsPlaceAtANewDpi_data()
{
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QString>("primary");
    const QRect left(0, 0, 1280, 720);
    const QRect right(1280, 0, 1024, 768);
    const QString leftOutput = QStringLiteral("DUMMY0");
    // The other screen made the primary one before the first DPI change the application sees.
    QTest::newRow("left screen, in its top right corner, the right one primary")
        << QPoint(1280 - 236 - 20, 20) << left << QStringLiteral("DUMMY1");
    QTest::newRow("left screen, near its right edge") << QPoint(900, 300) << left << leftOutput;
    QTest::newRow("left screen, near its top left") << QPoint(60, 50) << left << leftOutput;
    QTest::newRow("right screen, in the middle") << QPoint(1280 + 400, 350) << right << leftOutput;
    QTest::newRow("right screen, at its left edge") << QPoint(1280, 250) << right << leftOutput;
    // In the corner where it first shows, where the pill (236 wide with its shadow) would reach past
    // the screen's edge at 144 dpi.
    QTest::newRow("left screen, in its top right corner") << QPoint(1280 - 236 - 20, 20) << left << leftOutput;
}

// The desktop's settings give the screens 144 dpi, then 96 again, while the pill shows (also once
// the other screen has become the primary one). On the
// server (in device pixels) the pill stays where it was on its screen, at its size at the scale
// there is now, and the screen shows it there; its menu unfolds from where it shows. A pill that
// would reach past its screen's edge at the larger size shows at that edge meanwhile, and back at
// 96 dpi where it was.
void OverlayScreensX11Test::thePillKeepsItsPlaceAtANewDpi()
{
    QFETCH(QPoint, place);
    QFETCH(QRect, screen);
    QFETCH(QString, primary);
    const QImage desktop = grabScreen();
    Overlay overlay;
    overlay.placement.rememberPosition(MeetingViewMode::assistant, place);
    QVERIFY(TestTasks::run(overlay.coordinator.startManualMeeting(QStringLiteral("Manual Meeting"))).finished);
    QTRY_VERIFY_WITH_TIMEOUT(overlay.shown<MeetingAssistantView>(), kServerWait);
    QTRY_COMPARE_WITH_TIMEOUT(frameOnScreen(overlay.windowId()), QRect(place, overlay.panel.frame().size()),
                              kServerWait);
    const QSize pill = overlay.panel.frame().size();
    saveScreen(rowStep(96));
    if (QGuiApplication::primaryScreen()->name() != primary) {
        QVERIFY(xrandr({QStringLiteral("--output"), primary, QStringLiteral("--primary")}));
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::primaryScreen()->name(), primary, kServerWait);
        QTRY_COMPARE_WITH_TIMEOUT(frameOnScreen(overlay.windowId()), QRect(place, pill), kServerWait);
    }

    for (const int dpi : {144, 96}) {
        const qreal ratio = qtScales() ? dpi / 96.0 : 1.0;
        m_settings.setDpi(dpi);
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::primaryScreen()->devicePixelRatio(), ratio, kServerWait);
        const QSize size = pill * ratio;
        const QPoint wanted(std::min(place.x(), screen.x() + screen.width() - size.width()),
                            std::min(place.y(), screen.y() + screen.height() - size.height()));
        const auto inPlace = [&] {
            const QRect shown = frameOnScreen(overlay.windowId());
            return near(shown.topLeft(), wanted, 2) && shown.size() == size && screen.contains(shown)
                && overlay.panel.frame().size() * ratio == size;
        };
        const auto where = [&] {
            return QStringLiteral("at %1 dpi the pill is on the server at %2, in Qt at %3; wanted at %4 %5")
                .arg(dpi)
                .arg(QDebug::toString(frameOnScreen(overlay.windowId())), QDebug::toString(overlay.panel.frame()),
                     QDebug::toString(wanted), QDebug::toString(size))
                .toUtf8();
        };
        QTRY_VERIFY2_WITH_TIMEOUT(inPlace(), where().constData(), kServerWait);
        // The window is cut to what the pill draws at that scale, and the screen shows all of it
        // there, drawn afresh: nothing beyond it, and no part of an old drawing cut off.
        const QRect shown = frameOnScreen(overlay.windowId());
        const QRegion visible = overlay.panel.visibleRegion();
        QTRY_COMPARE_WITH_TIMEOUT(shape(overlay.windowId(), XCB_SHAPE_SK_BOUNDING), visible, kServerWait);
        const QRect drawing = visible.boundingRect().translated(shown.topLeft());
        QImage shot;
        const auto drawn = [&] {
            shot = grabScreen();
            const QRect changed = changedPart(desktop, shot);
            return near(changed.topLeft(), drawing.topLeft(), 1)
                && near(changed.bottomRight(), drawing.bottomRight(), 1);
        };
        QTRY_VERIFY2_WITH_TIMEOUT(
            drawn(),
            qPrintable(QStringLiteral("at %1 dpi the screen shows the pill's pixels in %2, it draws %3")
                           .arg(dpi)
                           .arg(QDebug::toString(changedPart(desktop, shot)), QDebug::toString(drawing))),
            kServerWait);
        saveScreen(rowStep(dpi));

        // The menu unfolds below the row, the pill's top-right corner where it shows, and folds.
        auto *view = overlay.shown<MeetingAssistantView>();
        const QPoint menuButton = shown.topLeft() + (view->glassOrigin() + QPoint(124, 26)) * ratio;
        QVERIFY(clickAt(menuButton));
        QTRY_VERIFY_WITH_TIMEOUT(view->isMenuShown(), kServerWait);
        const auto unfolded = [&] {
            const QRect frame = frameOnScreen(overlay.windowId());
            return frame.height() > shown.height() * 2 && near(frame.topRight(), shown.topRight(), 2);
        };
        QTRY_VERIFY2_WITH_TIMEOUT(
            unfolded(),
            qPrintable(QStringLiteral("the unfolded menu is on the server at %1, the pill was %2")
                           .arg(QDebug::toString(frameOnScreen(overlay.windowId())), QDebug::toString(shown))),
            kServerWait);
        saveScreen(rowStep(dpi) + QStringLiteral("-menu"));
        QVERIFY(clickAt(menuButton));
        QTRY_VERIFY_WITH_TIMEOUT(!view->isMenuShown(), kServerWait);
        QTRY_COMPARE_WITH_TIMEOUT(frameOnScreen(overlay.windowId()), shown, kServerWait);
    }
    overlay.panel.orderOut();
}

void OverlayScreensX11Test::thePillFollowsTheScreens()
{
    const QImage desktop = grabScreen();
    Overlay overlay;
    // The pill in the middle of the right-hand screen.
    overlay.placement.rememberPosition(MeetingViewMode::assistant, QPoint(1280 + 400, 350));
    QVERIFY(TestTasks::run(overlay.coordinator.startManualMeeting(QStringLiteral("Manual Meeting"))).finished);
    QTRY_VERIFY_WITH_TIMEOUT(overlay.shown<MeetingAssistantView>(), kServerWait);
    QTRY_VERIFY_WITH_TIMEOUT(isWhollyOn(overlay, QRect(1280, 0, 1024, 768)), kServerWait);
    const auto drawnOnItsScreen = [&] {
        const QRect changed = changedPart(desktop, grabScreen());
        return !changed.isEmpty() && overlay.panel.frame().contains(changed);
    };
    QTRY_VERIFY_WITH_TIMEOUT(drawnOnItsScreen(), kServerWait);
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
