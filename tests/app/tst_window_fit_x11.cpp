// The main window on real X desktops with openbox (see CMakeLists.txt: a 1366×768 laptop screen of
// its own, and the shared 1920×1080 one): it opens at 1200×800 where that fits and within the
// screen's work area where it does not, its minimum never exceeds that area, and every control a
// user needs lies on the screen inside the window, as the server has the window: each control of
// the signed-in sidebar (Account settings opens from a real click), "Continue to test mode"
// reached with Tab before sign-in, and "Back to Login" (a real click) while the browser signs in.
#include "app/main_window.h"
#include "support/app_fixture.h"
#include "windows/x11_desktop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QScreen>
#include <QTest>

using namespace X11Desktop;

namespace {

constexpr int kServerWait = 10000;

// The desktop's work area, as the window manager publishes it.
QRect workArea()
{
    const QList<quint32> area = windowProperty(rootWindow(), "_NET_WORKAREA");
    return area.size() >= 4 ? QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3])) : QRect();
}

// The window with the window manager's frame around it, as the server has it.
QRect frameWithDecoration(QWidget &window)
{
    const auto id = xcb_window_t(window.winId());
    const QList<quint32> extents = windowProperty(id, "_NET_FRAME_EXTENTS"); // left, right, top, bottom
    const QRect client = frameOnScreen(id);
    if (extents.size() < 4 || client.isNull())
        return client;
    return client.adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
}

// What is wrong with where `rect` (global, Qt's) lies for a user: off the screen's work area, or
// outside what the window shows on the server.
QString outOfReach(QWidget &window, const QRect &rect)
{
    const QRect onScreen = onServer(rect);
    if (!workArea().contains(onScreen))
        return QStringLiteral("off the work area");
    if (!frameOnScreen(xcb_window_t(window.winId())).contains(onScreen))
        return QStringLiteral("outside the window");
    return {};
}

// The same for a control, which must also not be cut by a scroll area or its parents.
QString outOfReach(QWidget &window, QWidget *control)
{
    if (!control || !control->isVisible())
        return QStringLiteral("not shown");
    if (control->visibleRegion().boundingRect() != control->rect())
        return QStringLiteral("cut off");
    return outOfReach(window, QRect(control->mapToGlobal(QPoint(0, 0)), control->size()));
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

    // Shows the window and waits until the window manager has it where it stays.
    static bool showAndSettle(MainWindow &window)
    {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        QRect last;
        return QTest::qWaitFor(
            [&] {
                const QRect now = frameWithDecoration(window);
                const bool settled = !now.isNull() && now == last;
                last = now;
                QTest::qWait(150);
                return settled;
            },
            kServerWait);
    }

    // The window fits the work area, at 1200×800 where that fits, and so does its minimum.
    static void checkWindowFits(MainWindow &window)
    {
        const QRect area = workArea();
        QVERIFY(!area.isEmpty());
        const QRect frame = frameWithDecoration(window);
        QVERIFY2(area.contains(frame),
                 qPrintable(QDebug::toString(frame) + QStringLiteral(" on ") + QDebug::toString(area)));
        const QSize decoration = frame.size() - onServer(window.geometry()).size();
        const QSize room = area.size() - decoration;
        QVERIFY2(onServer(QRect(QPoint(), window.minimumSize())).width() <= room.width()
                     && onServer(QRect(QPoint(), window.minimumSize())).height() <= room.height(),
                 qPrintable(QDebug::toString(window.minimumSize())));
        if (room.width() >= 1200 && room.height() >= 800)
            QCOMPARE(window.size(), QSize(1200, 800));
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
        QTest::qWait(400); // the screen's fade-in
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

    void signedOutEveryControlIsReachable()
    {
        AppFixture app;
        app.authentication.manager.setAuthenticationState(AuthenticationState::unauthenticated);
        MainWindow window(app.context());
        QVERIFY(showAndSettle(window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::qWait(400); // the screen's fade-in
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
        QTest::qWait(400); // the screen's fade-in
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
