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

} // namespace

class TestFade : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The fade shows a picture taken once: the screen is not drawn again for every step.
    void fadingInDrawsTheScreenOnce()
    {
        QWidget window;
        window.resize(400, 300);
        auto *layout = new QVBoxLayout(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *screen = new CountingScreen;
        layout->addWidget(screen);
        screen->show();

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
};

QTEST_MAIN(TestFade)
#include "test_fade.moc"
