// The tray icon on the real X server: without a tray nothing is shown and closing the window
// still quits; with one (trayer, an XEmbed tray) the icon is shown, closing the window hides it
// without quitting, and "Open Verbalo" brings it back. A tray that goes away after the start
// takes the icon with it, closing quits again and a window closed into it comes back; a tray
// that returns shows the icon again. "Quit" leaves every window on the screen while the quit
// goes on.
#include "app/tray_icon.h"
#include "support/diagnostic_capture.h"
#include "support/xembed_tray.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>
#include <QtTest>

namespace {

// A window standing in for the main one, on the screen.
bool showWindow(QWidget &window)
{
    window.setWindowTitle(QStringLiteral("Verbalo"));
    window.resize(400, 300);
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

} // namespace

class TrayIconTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"),
                 "x11 tests run inside scripts/test-services.sh, which starts Xvfb and openbox");
    }

    void withoutATrayClosingTheWindowQuits()
    {
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable()); // openbox alone has none
        QWidget window;
        window.show();
        DiagnosticCapture lines;
        TrayIcon tray(window);
        QVERIFY(!tray.isShown());
        QVERIFY(QApplication::quitOnLastWindowClosed());
        QCOMPARE(lines.lines(), QStringList{QStringLiteral("ℹ️ No system tray: closing the window quits Verbalo")});
    }

    void withATrayClosingHidesTheWindow()
    {
        QProcess trayer;
        QVERIFY(startXEmbedTray(trayer));

        QWidget window;
        QVERIFY(showWindow(window));
        TrayIcon tray(window);
        QVERIFY(tray.isShown());
        QVERIFY(!QApplication::quitOnLastWindowClosed());
        // Embedded in the tray at the top right of the screen.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const auto inTheTray = [&] {
            const QRect icon = tray.geometry();
            return !icon.isEmpty() && icon.top() < 32 && icon.right() > screen.width() - 130;
        };
        (void)QTest::qWaitFor(inTheTray, 5000);
        if (const QString directory = qEnvironmentVariable("VERBALO_SCREENSHOT_DIR"); !directory.isEmpty())
            QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(directory).filePath(QStringLiteral("tray.png")));
        QVERIFY2(inTheTray(),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(tray.geometry().x())
                                .arg(tray.geometry().y())
                                .arg(tray.geometry().width())
                                .arg(tray.geometry().height())));

        QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
        QVERIFY(window.close());
        QTRY_VERIFY(!window.isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(quitting.size(), 0);

        const QList<QAction *> actions = tray.menu().actions();
        QCOMPARE(actions.size(), 2);
        QCOMPARE(actions.at(0)->text(), QStringLiteral("Open Verbalo"));
        QCOMPARE(actions.at(1)->text(), QStringLiteral("Quit"));
        actions.at(0)->trigger();
        QTRY_VERIFY(window.isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        trayer.terminate();
        trayer.waitForFinished(3000);
        QTRY_VERIFY_WITH_TIMEOUT(!QSystemTrayIcon::isSystemTrayAvailable(), 10000);
    }

    void theTrayIsFollowedAsItGoesAndComes()
    {
        QProcess trayer;
        QVERIFY(startXEmbedTray(trayer));
        QWidget window;
        QVERIFY(showWindow(window));
        TrayIcon tray(window);
        QVERIFY(tray.isShown());
        QVERIFY(window.close()); // into the tray
        QTRY_VERIFY(!window.isVisible());

        // The tray goes away: the window comes back, and closing it now quits.
        DiagnosticCapture lines;
        trayer.terminate();
        QVERIFY(trayer.waitForFinished(3000));
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::quitOnLastWindowClosed(), 10000);
        QVERIFY(!tray.isShown());
        QTRY_VERIFY(window.isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(lines.lines(),
                 QStringList{QStringLiteral("ℹ️ The system tray went away: closing the window quits Verbalo")});

        // It comes back: the icon is in it again, and the window closes into it.
        QProcess again;
        QVERIFY(startXEmbedTray(again));
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::quitOnLastWindowClosed(), 10000);
        QVERIFY(tray.isShown());
        QTRY_VERIFY_WITH_TIMEOUT(!tray.geometry().isEmpty(), 10000);
        QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
        QVERIFY(window.close());
        QCoreApplication::processEvents();
        QCOMPARE(quitting.size(), 0);

        again.terminate();
        again.waitForFinished(3000);
    }

    // "Quit" in the tray ends Verbalo as a signal does: the windows stay on the screen while the
    // quit ends the meeting, the meeting's pill (a frameless tool window) with its "Finishing"
    // look among them, instead of all closing before the event loop returns.
    void quitInTheTrayLeavesTheWindowsOnTheScreen()
    {
        // The tray of the test before has gone.
        QTRY_VERIFY_WITH_TIMEOUT(!QSystemTrayIcon::isSystemTrayAvailable(), 10000);
        QProcess trayer;
        QVERIFY(startXEmbedTray(trayer));
        QWidget window;
        QVERIFY(showWindow(window));
        QWidget pill(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                  | Qt::WindowDoesNotAcceptFocus);
        pill.resize(240, 48);
        pill.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pill));
        TrayIcon tray(window);
        QVERIFY(tray.isShown());
        const QList<QAction *> actions = tray.menu().actions();
        QCOMPARE(actions.at(1)->text(), QStringLiteral("Quit"));

        QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
        QTimer::singleShot(0, actions.at(1), &QAction::trigger);
        QCOMPARE(QCoreApplication::exec(), 0);
        QCOMPARE(quitting.size(), 1);
        // What the app does after its event loop has returned (the meeting's end) runs with the
        // windows still shown.
        QVERIFY(pill.isVisible());
        QVERIFY(window.isVisible());
        QCoreApplication::processEvents();
        QVERIFY(pill.windowHandle() && pill.windowHandle()->isExposed());

        trayer.terminate();
        trayer.waitForFinished(3000);
        QTRY_VERIFY_WITH_TIMEOUT(!QSystemTrayIcon::isSystemTrayAvailable(), 10000);
    }
};

QTEST_MAIN(TrayIconTest)
#include "tst_tray_icon.moc"
