/*
 * Checks that bringToFront un-minimises a window and keeps a maximised window maximised.
 */
#include "app/window_activation.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

class TestWindowActivation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void restoresAMinimisedWindow()
    {
        QWidget window;
        window.resize(200, 100);
        window.showMinimized();
        bringToFront(window);
        QVERIFY(window.isVisible());
        QVERIFY(!window.isMinimized());
    }

    void keepsAMaximisedWindowMaximised()
    {
        QWidget window;
        window.showMaximized();
        // OR-ing in the minimised flag keeps the maximised bit, so the test can see that
        // bringToFront clears only the minimised one.
        window.setWindowState(window.windowState() | Qt::WindowMinimized);
        bringToFront(window);
        QVERIFY(!window.isMinimized());
        QVERIFY(window.windowState() & Qt::WindowMaximized);
    }
};

QTEST_MAIN(TestWindowActivation)
#include "test_window_activation.moc"
