// Fades as the X server shows them. A fade-in: at every step the screen's picture over the
// background at the step's opacity, the screen's own drawing and its children's alike, and the
// bare background where the screen draws nothing. A layer (the tutorial) fades in over the content
// beneath it, which stays in sight. A screen switch cross-fades: the old screen fades out as the
// new one fades in. A content change in place (the tutorial's slide) keeps the card's own colour
// around it and shows the old content and then the new, never both. Grabs of each at its middle go
// to VERBALO_SCREENSHOT_DIR when it is set.
#include "support/animations.h"
#include "ui/fade.h"
#include "ui/motion.h"
#include "ui/screen_switcher.h"
#include "ui/transition.h"
#include "ui/widget_picture.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStackedLayout>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cstdlib>

namespace {

const QColor kBackground(40, 44, 52);
const QColor kDrawn(200, 60, 20);
const QColor kChild(30, 180, 240);
const QColor kContent(90, 200, 90);
const QColor kCard(250, 250, 250);

// A widget that fills itself with one colour.
QWidget *filled(QColor colour)
{
    auto *widget = new QWidget;
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    return widget;
}

// Draws a block of its colour over its own area's `part` and nothing else.
class Block : public QWidget
{
public:
    Block(QColor colour, QRect part)
        : m_colour(colour)
        , m_part(part)
    {
        setFixedHeight(part.bottom() + 20);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(m_part, m_colour); }

private:
    QColor m_colour;
    QRect m_part;
};

// A card that paints its own colour, over a palette whose window colour is another (as the
// tutorial's card on the app's background).
class Card : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), kCard); }
};

// A window of the background colour.
void prepare(QWidget &window)
{
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, kBackground);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.resize(480, 360);
}

QImage grabbed(QWidget &window)
{
    QCoreApplication::sendPostedEvents();
    window.repaint();
    QCoreApplication::processEvents();
    return window.screen()->grabWindow(0).toImage();
}

QColor seenAt(const QImage &shown, const QWidget *widget, QPoint place)
{
    return shown.pixelColor((widget->mapToGlobal(place) - widget->screen()->geometry().topLeft()) * shown.devicePixelRatio());
}

void saveGrab(const QImage &shown, const QWidget &window, const QString &name)
{
    const QString directory = qEnvironmentVariable("VERBALO_SCREENSHOT_DIR");
    if (directory.isEmpty())
        return;
    QDir().mkpath(directory);
    const QRect frame(window.mapToGlobal(QPoint()) * shown.devicePixelRatio(), window.size() * shown.devicePixelRatio());
    shown.copy(frame).save(QDir(directory).filePath(name + QStringLiteral(".png")));
}

QString describe(int time, QPoint place, QColor seen, QColor expected)
{
    return QStringLiteral("at %1 ms, (%2, %3): %4 instead of %5")
        .arg(time)
        .arg(place.x())
        .arg(place.y())
        .arg(seen.name(), expected.name());
}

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

    // The tutorial's arrival: the layer fades in over the main layout, which stays in sight
    // beneath it (where the layer draws nothing, and through it as it fades).
    void aLayerFadesInOverTheContentBeneath()
    {
        QWidget window;
        prepare(window);
        auto *layers = new QStackedLayout(&window);
        layers->setStackingMode(QStackedLayout::StackAll);
        layers->addWidget(filled(kContent));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *layer = new Screen;
        layers->addWidget(layer);
        layer->show();
        layer->raise();

        QPointer<QAbstractAnimation> animation = Fade::in(layer, 300);
        animation->pause();
        for (const int time : {30, 150, 270}) {
            animation->setCurrentTime(time);
            const QImage shown = grabbed(window);
            const qreal opacity = qobject_cast<QVariantAnimation *>(animation.data())->currentValue().toReal();
            QVERIFY(opacity > 0 && opacity < 1);
            const QList<std::pair<QPoint, QColor>> places{{layer->block().center(), blended(kContent, kDrawn, opacity)},
                                                          {QPoint(50, 40), blended(kContent, kChild, opacity)},
                                                          {QPoint(8, 300), kContent}};
            for (const auto &[place, expected] : places) {
                const QColor seen = seenAt(shown, layer, place);
                QVERIFY2(near(seen, expected), qPrintable(describe(time, place, seen, expected)));
            }
            if (time == 150)
                saveGrab(shown, window, QStringLiteral("fade-layer-in-middle"));
        }
    }

    // A screen switch: the old screen fades out as the new one fades in, over the background.
    void aScreenSwitchCrossFades()
    {
        QWidget window;
        prepare(window);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *switcher = new ScreenSwitcher(300);
        layout->addWidget(switcher);
        switcher->showScreen(1, [](QWidget *parent) {
            QWidget *old = filled(kContent);
            old->setParent(parent);
            return old;
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Screen *next = nullptr;
        switcher->showScreen(2, [&next](QWidget *parent) {
            next = new Screen;
            next->setParent(parent);
            return next;
        });
        QVariantAnimation *animation = pausedAnimation(&window, QStringLiteral("fadeAnimation"));
        QVERIFY2(animation, "no fade runs");
        for (const int time : {30, 150, 270}) {
            animation->setCurrentTime(time);
            const QImage shown = grabbed(window);
            const qreal opacity = animation->currentValue().toReal();
            QVERIFY(opacity > 0 && opacity < 1);
            const QColor old = blended(kBackground, kContent, 1 - opacity);
            const QList<std::pair<QPoint, QColor>> places{
                {next->block().center(), blended(old, kDrawn, opacity)}, {QPoint(8, 300), old}};
            for (const auto &[place, expected] : places) {
                const QColor seen = seenAt(shown, next, place);
                QVERIFY2(near(seen, expected), qPrintable(describe(time, place, seen, expected)));
            }
            if (time == 150)
                saveGrab(shown, window, QStringLiteral("fade-screen-switch-middle"));
        }
    }

    // The tutorial's slide change: on the card's own colour throughout (not the palette's window
    // colour), the old content going before the new one comes, so the two never lie over each other.
    void aChangeInPlaceShowsOneContentAtATimeOnTheCard()
    {
        QWidget window;
        prepare(window);
        auto *layout = new QVBoxLayout(&window);
        auto *card = new Card;
        layout->addWidget(card);
        auto *column = new QVBoxLayout(card);
        auto *frame = new QWidget;
        column->addWidget(frame);
        column->addStretch();
        auto *slide = new QVBoxLayout(frame);
        slide->setContentsMargins(0, 0, 0, 0);
        const QRect oldPart(10, 10, 100, 60);
        const QRect newPart(200, 10, 100, 60);
        slide->addWidget(new Block(kContent, oldPart));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QImage before = WidgetPicture::of(frame);
        delete slide->takeAt(0)->widget();
        slide->addWidget(new Block(kDrawn, newPart));
        Transition::crossfade(frame, before, Motion::easeInOut(300));
        QVariantAnimation *animation = pausedAnimation(&window, QStringLiteral("transitionAnimation"));
        QVERIFY2(animation, "no change runs");
        QWidget *standIn = window.findChild<QWidget *>(QStringLiteral("transitionStandIn"));
        QVERIFY(standIn);
        for (const int time : {60, 150, 240}) {
            animation->setCurrentTime(time);
            const QImage shown = grabbed(window);
            const qreal progress = animation->currentValue().toReal();
            const QList<std::pair<QPoint, QColor>> places{
                {oldPart.center(), blended(kCard, kContent, std::max(0.0, 1 - 2 * progress))},
                {newPart.center(), blended(kCard, kDrawn, std::max(0.0, 2 * progress - 1))},
                {QPoint(150, 40), kCard}};
            for (const auto &[place, expected] : places) {
                const QColor seen = seenAt(shown, standIn, place);
                QVERIFY2(near(seen, expected), qPrintable(describe(time, place, seen, expected)));
            }
            if (time == 60)
                saveGrab(shown, window, QStringLiteral("slide-change-first-half"));
        }
    }
};

QTEST_MAIN(TestFadeX11)
#include "tst_fade_x11.moc"
