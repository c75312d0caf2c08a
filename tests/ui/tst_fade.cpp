#include "ui/fade.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A screen that counts how often it is drawn.
class CountingScreen : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), Qt::darkBlue);
    }
};

void drawPending(QWidget &window)
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    window.repaint();
}

// A window on screen with a screen laid into it.
struct ShownScreen
{
    QWidget window;
    CountingScreen *screen = new CountingScreen;

    bool show()
    {
        window.resize(400, 300);
        auto *layout = new QVBoxLayout(&window);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        layout->addWidget(screen);
        screen->show();
        return true;
    }
};

} // namespace

class TestFade : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The fade shows a picture taken once: the screen is not drawn again for every step.
    void fadingInDrawsTheScreenOnce()
    {
        ShownScreen shown;
        QVERIFY(shown.show());
        QWidget &window = shown.window;
        CountingScreen *screen = shown.screen;

        QPointer<QAbstractAnimation> animation = Fade::in(screen, 300);
        animation->pause();
        animation->setCurrentTime(30);
        drawPending(window);
        const int drawn = screen->paints;
        QVERIFY(drawn >= 1);
        for (const int time : {60, 120, 180, 240}) {
            animation->setCurrentTime(time);
            drawPending(window);
        }
        QCOMPARE(screen->paints, drawn);

        // At the end the cover goes and the screen itself is seen.
        animation->setCurrentTime(300);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window.findChild<QWidget *>(QStringLiteral("fadeCover")));
        QVERIFY(screen->isVisible());
    }

    // A screen replaced while it fades in (signed out in the frame it came): the fade stops and
    // never draws the screen that has gone.
    void screenDestroyedWhileFadingIn()
    {
        ShownScreen shown;
        QVERIFY(shown.show());
        QWidget &window = shown.window;
        CountingScreen *screen = shown.screen;

        QPointer<QAbstractAnimation> animation = Fade::in(screen, 300);
        animation->pause();
        delete screen;
        if (animation)
            QCOMPARE(animation->state(), QAbstractAnimation::Stopped);
        for (const int time : {30, 150, 300}) {
            if (animation)
                animation->setCurrentTime(time);
            drawPending(window);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window.findChild<QWidget *>(QStringLiteral("fadeCover")));
        QVERIFY(!animation);
    }
};

QTEST_MAIN(TestFade)
#include "tst_fade.moc"
