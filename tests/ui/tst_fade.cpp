#include "ui/fade.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QMouseEvent>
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

    // The screen fading in over 300 ms, paused 30 ms in.
    QPointer<QAbstractAnimation> pausedFadeIn()
    {
        QPointer<QAbstractAnimation> animation = Fade::in(screen, 300);
        animation->pause();
        animation->setCurrentTime(30);
        return animation;
    }
};

// What a user does, sent to a widget.
using Act = void (*)(QWidget *);

} // namespace

Q_DECLARE_METATYPE(Act)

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

        QPointer<QAbstractAnimation> animation = shown.pausedFadeIn();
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

    void theUserActingEndsTheFade_data()
    {
        QTest::addColumn<Act>("act");
        QTest::newRow("click") << Act([](QWidget *on) { QTest::mouseClick(on, Qt::LeftButton); });
        QTest::newRow("key") << Act([](QWidget *on) { QTest::keyClick(on, Qt::Key_Tab); });
        QTest::newRow("wheel") << Act([](QWidget *on) {
            QWheelEvent wheel(QPointF(10, 10), on->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(on, &wheel);
        });
    }

    // A click, a key or the wheel in the window while a screen fades in ends the fade at once:
    // the screen itself shows what the user did (a ring the click hid, the tab it chose), not the
    // picture taken before. The same in another window leaves the fade running.
    void theUserActingEndsTheFade()
    {
        QFETCH(Act, act);
        ShownScreen shown;
        QVERIFY(shown.show());
        QWidget &window = shown.window;
        CountingScreen *screen = shown.screen;
        QPointer<QAbstractAnimation> animation = shown.pausedFadeIn();
        QCoreApplication::sendPostedEvents(); // the fade takes the user's input from here on
        const auto cover = [&window] { return window.findChild<QWidget *>(QStringLiteral("fadeCover")); };
        QVERIFY(cover() && cover()->isVisible());

        QWidget elsewhere;
        elsewhere.resize(100, 100);
        elsewhere.show();
        QVERIFY(QTest::qWaitForWindowExposed(&elsewhere));
        act(&elsewhere);
        QVERIFY(animation);
        QCOMPARE(animation->state(), QAbstractAnimation::Paused);
        QVERIFY(cover()->isVisible());

        act(screen);
        QVERIFY2(!cover() || !cover()->isVisible(), "the picture taken before still covers the screen");
        QVERIFY(!animation || animation->state() == QAbstractAnimation::Stopped);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!cover());
        QVERIFY(screen->isVisible());
    }

    // The press that begins a fade (a tab clicked, a screen switched) does not end it, not even
    // as it goes on to the parents of a control that leaves it to them.
    void thePressThatBeginsAFadeLeavesItRunning()
    {
        ShownScreen shown;
        QVERIFY(shown.show());
        QPointer<QAbstractAnimation> animation;
        struct Starter : QWidget
        {
            std::function<void()> onPress;
            void mousePressEvent(QMouseEvent *event) override
            {
                onPress();
                event->ignore();
            }
        } starter;
        starter.setParent(&shown.window);
        starter.setGeometry(0, 0, 20, 20);
        starter.show();
        starter.onPress = [&] { animation = Fade::in(shown.screen, 300); };
        QTest::mousePress(&starter, Qt::LeftButton);
        QCoreApplication::sendPostedEvents();
        QVERIFY(animation);
        QCOMPARE(animation->state(), QAbstractAnimation::Running);
        QTest::mouseRelease(&starter, Qt::LeftButton);
        QCOMPARE(animation->state(), QAbstractAnimation::Running);
        QVERIFY(shown.window.findChild<QWidget *>(QStringLiteral("fadeCover"))->isVisible());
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
