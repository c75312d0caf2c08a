// The app's motion: the spring curve against the damped spring, and the transitions that stand in
// for a widget while it changes, driven on a test clock (the animation's time set by the test).
#include "support/animations.h"
#include "ui/motion.h"
#include "ui/transition.h"
#include "ui/widget_picture.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A block of a fixed height that counts how often it is drawn.
class Block : public QWidget
{
public:
    explicit Block(int height) { setFixedHeight(height); }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), Qt::darkCyan);
    }
};

// A column on screen: a header, the block under test, a footer.
struct Column
{
    QWidget window;
    QVBoxLayout *layout = new QVBoxLayout(&window);
    Block *block = new Block(120);
    QLabel *footer = new QLabel(QStringLiteral("below"));

    bool show()
    {
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(new QLabel(QStringLiteral("above")));
        layout->addWidget(block);
        layout->addWidget(footer);
        layout->addStretch();
        window.resize(300, 400);
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }

    QWidget *standIn() const { return window.findChild<QWidget *>(QStringLiteral("transitionStandIn")); }
};

void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

class TestMotion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The mass of a damped spring released at 0 towards 1, x(t) = 1 - e^(-ζωt)(cos ω't + ζω/ω' sin ω't)
    // with ω = 2π/response and ω' = ω√(1-ζ²), worked out beforehand.
    void springFollowsTheDampedSpring_data()
    {
        QTest::addColumn<double>("response");
        QTest::addColumn<double>("damping");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("value");
        const QList<std::pair<double, double>> slide{{0.0, 0.0},       {0.05, 0.201727}, {0.1, 0.525705},
                                                     {0.15, 0.776292}, {0.2, 0.922314},  {0.25, 0.989814},
                                                     {0.3, 1.012427},  {0.4, 1.010451},  {0.5, 1.00249}};
        for (const auto &[seconds, value] : slide)
            QTest::addRow("0.4/0.8 at %g s", seconds) << 0.4 << 0.8 << seconds << value;
        const QList<std::pair<double, double>> dots{{0.05, 0.306921}, {0.1, 0.692761},  {0.15, 0.908178},
                                                    {0.2, 0.990343},  {0.25, 1.009557}, {0.3, 1.008402}};
        for (const auto &[seconds, value] : dots)
            QTest::addRow("0.3/0.825 at %g s", seconds) << 0.3 << 0.825 << seconds << value;
    }

    void springFollowsTheDampedSpring()
    {
        QFETCH(double, response);
        QFETCH(double, damping);
        QFETCH(double, seconds);
        QFETCH(double, value);
        const Motion::Spring spring{response, damping};
        QVERIFY2(std::abs(spring.valueAt(seconds) - value) < 1e-5,
                 qPrintable(QString::number(spring.valueAt(seconds))));
    }

    // The curve is the spring over its settling time, and ends exactly at rest.
    void springTimingRunsTheSpringToRest()
    {
        const Motion::Timing slide = Motion::springTiming<Motion::Spring{0.4, 0.8}>();
        QCOMPARE(slide.milliseconds, 550);
        const Motion::Spring spring{0.4, 0.8};
        for (const double seconds : {0.05, 0.1, 0.2, 0.3, 0.45}) {
            const qreal progress = seconds / spring.settleSeconds();
            QVERIFY(std::abs(slide.curve.valueForProgress(progress) - spring.valueAt(seconds)) < 1e-9);
        }
        QCOMPARE(slide.curve.valueForProgress(1.0), 1.0);
        QVERIFY(std::abs(spring.valueAt(spring.settleSeconds()) - 1) < 2e-3);
        const Motion::Timing dots = Motion::springTiming<Motion::Spring{0.3, 0.825}>();
        QCOMPARE(dots.milliseconds, 400);
    }

    // Revealing: the room opens from 0 to the block's height over the duration; the block
    // itself is not drawn meanwhile, and is back in its place at the end.
    void revealOpensTheRoomOnAPicture()
    {
        Column column;
        column.block->hide();
        QVERIFY(column.show());
        const int footerTop = column.footer->y();
        QPointer<QVariantAnimation> animation = Transition::reveal(column.block, Motion::easeInOut(200));
        animation->pause();
        QWidget *standIn = column.standIn();
        QVERIFY(standIn);
        settle();
        const int paints = column.block->paints;
        int previous = -1;
        for (const int time : {0, 50, 100, 150}) {
            animation->setCurrentTime(time);
            settle();
            column.window.repaint();
            const int expected = qRound(120 * Motion::easeInOut().valueForProgress(time / 200.0));
            QCOMPARE(standIn->height(), expected);
            QCOMPARE(column.footer->y(), footerTop + expected);
            QVERIFY(standIn->height() > previous);
            previous = standIn->height();
        }
        QCOMPARE(column.block->paints, paints);
        animation->setCurrentTime(200);
        settle();
        QVERIFY(!animation);
        QVERIFY(column.block->isVisible());
        QCOMPARE(column.footer->y(), footerTop + 120);
    }

    // Concealing closes the room to nothing and leaves the block hidden.
    void concealClosesTheRoom()
    {
        Column column;
        QVERIFY(column.show());
        QVariantAnimation *animation = Transition::conceal(column.block, Motion::easeInOut(200));
        animation->pause();
        QVERIFY(column.block->isHidden());
        animation->setCurrentTime(100);
        settle();
        QCOMPARE(column.standIn()->height(), 60);
        animation->setCurrentTime(200);
        settle();
        QVERIFY(column.block->isHidden());
        QVERIFY(activeAnimations(&column.window).isEmpty());
    }

    // A cross-fade moves the height from the old content's to the new one's; a second change
    // while one runs first finishes it.
    void crossfadeMovesBetweenTheHeights()
    {
        Column column;
        QVERIFY(column.show());
        const QImage before = WidgetPicture::of(column.block);
        column.block->setFixedHeight(200);
        QVariantAnimation *animation = Transition::crossfade(column.block, before, Motion::easeInOut(300));
        animation->pause();
        animation->setCurrentTime(150);
        settle();
        QCOMPARE(column.standIn()->height(), 160);
        Transition::finish(column.block);
        settle();
        QCOMPARE(column.block->height(), 200);
        QVERIFY(column.block->isVisible());
        QVERIFY(activeAnimations(&column.window).isEmpty());
    }
};

QTEST_MAIN(TestMotion)
#include "tst_motion.moc"
