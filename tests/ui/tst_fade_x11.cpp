// A fade-in as the X server shows it: at every step the screen's picture over the background at
// the step's opacity, the screen's own drawing and its children's alike, and the bare background
// where the screen draws nothing.
#include "ui/fade.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cstdlib>

namespace {

const QColor kBackground(40, 44, 52);
const QColor kDrawn(200, 60, 20);
const QColor kChild(30, 180, 240);

// Draws a block in its middle and nothing around it; holds a child that fills itself.
class Screen : public QWidget
{
public:
    Screen()
    {
        auto *child = new QWidget(this);
        child->setAutoFillBackground(true);
        QPalette palette = child->palette();
        palette.setColor(QPalette::Window, kChild);
        child->setPalette(palette);
        child->setGeometry(20, 20, 60, 40);
    }

    QRect block() const { return rect().adjusted(120, 80, -120, -80); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(block(), kDrawn); }
};

QColor blended(QColor under, QColor over, qreal opacity)
{
    const auto channel = [opacity](int below, int above) { return qRound(below + (above - below) * opacity); };
    return QColor(channel(under.red(), over.red()), channel(under.green(), over.green()),
                  channel(under.blue(), over.blue()));
}

bool near(QColor shown, QColor expected)
{
    constexpr int kTolerance = 3;
    return std::abs(shown.red() - expected.red()) <= kTolerance
        && std::abs(shown.green() - expected.green()) <= kTolerance
        && std::abs(shown.blue() - expected.blue()) <= kTolerance;
}

} // namespace

class TestFadeX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachStepShowsThePictureAtItsOpacity()
    {
        QWidget window;
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, kBackground);
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        window.resize(480, 360);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *screen = new Screen;
        layout->addWidget(screen);
        screen->show();

        QPointer<QAbstractAnimation> animation = Fade::in(screen, 300);
        animation->pause();
        const QList<std::pair<QPoint, QColor>> places{
            {screen->block().center(), kDrawn}, {QPoint(50, 40), kChild}, {QPoint(8, 300), kBackground}};
        for (const int time : {30, 150, 270}) {
            animation->setCurrentTime(time);
            QCoreApplication::sendPostedEvents();
            window.repaint();
            QCoreApplication::processEvents();
            const QImage shown = window.screen()->grabWindow(0).toImage();
            const qreal opacity = qobject_cast<QVariantAnimation *>(animation.data())->currentValue().toReal();
            QVERIFY(opacity > 0 && opacity < 1);
            for (const auto &[place, colour] : places) {
                const QColor expected = blended(kBackground, colour, opacity);
                const QPoint pixel =
                    (screen->mapToGlobal(place) - window.screen()->geometry().topLeft()) * shown.devicePixelRatio();
                const QColor seen = shown.pixelColor(pixel);
                QVERIFY2(near(seen, expected),
                         qPrintable(QStringLiteral("at %1 ms, (%2, %3): %4 instead of %5")
                                        .arg(time)
                                        .arg(place.x())
                                        .arg(place.y())
                                        .arg(seen.name(), expected.name())));
            }
        }
    }
};

QTEST_MAIN(TestFadeX11)
#include "tst_fade_x11.moc"
