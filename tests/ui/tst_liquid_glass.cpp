/*
 * Tests LiquidGlassButton's look and press behaviour, plus the geometry of the glass container and
 * the drag handle. The press cases drive the button with mouse events, then jump its
 * QVariantAnimation to the end to read the settled tint opacity, scale and glow radius. The symbol
 * case measures the ink a symbol adds to a rendered button and compares it with SymbolIcon painted
 * alone at 14 and at 13 pixels.
 */
#include "support/fake_appearance.h"
#include "ui/color.h"
#include "ui/glass_material.h"
#include "ui/liquid_glass_button.h"
#include "ui/liquid_glass_container.h"
#include "ui/liquid_glass_drag_handle.h"
#include "ui/symbol_icon.h"

#include <QApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

#include <algorithm>

Q_DECLARE_METATYPE(LiquidGlassButton::Kind)

namespace {

// Jumps the first QVariantAnimation child to its full duration so the animated values sit at their
// end; with no such child, the QVERIFY records a failure and leaves only this helper.
void finishAnimation(LiquidGlassButton &button)
{
    auto *animation = button.findChild<QVariantAnimation *>();
    QVERIFY(animation);
    animation->setCurrentTime(animation->duration());
}

// Presses aim at the centre of buttonRect, not of the widget, because the widget also holds a
// margin that does not press.
QPoint centreOf(const LiquidGlassButton &button)
{
    return button.buttonRect().center().toPoint();
}

} // namespace

class TestLiquidGlass : public QObject
{
    Q_OBJECT

private:
    FakeAppearance m_appearance;

private Q_SLOTS:
    // The symbol before the label is drawn at 14 pixels (the text at 13): the ink it adds to the
    // button is that of the symbol at 14, not at 13.
    void theSymbolIsDrawnAtFourteenPixels_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::newRow("Close") << QStringLiteral("xmark");
        QTest::newRow("Refresh Answer") << QStringLiteral("arrow.clockwise");
    }

    void theSymbolIsDrawnAtFourteenPixels()
    {
        QFETCH(QString, symbol);
        const QColor foreground = GlassMaterial::primary(ColorScheme::light);
        const auto drawn = [](const QString &symbolName) {
            LiquidGlassButton button(LiquidGlassButton::Kind::neutral, QString(), symbolName);
            button.resize(60, 60);
            QImage image(button.size(), QImage::Format_RGB32);
            image.fill(Qt::white);
            button.render(&image);
            return image;
        };
        const QImage with = drawn(symbol);
        const QImage without = drawn(QString());
        // The share of each pixel the symbol covers, from how far it moved towards the symbol's colour.
        double ink = 0;
        for (int y = 0; y < with.height(); ++y) {
            for (int x = 0; x < with.width(); ++x) {
                // span is how far this pixel can darken towards the symbol's grey; for example,
                // under 255, foreground grey 55 and a pixel of 155 with the symbol give 100 of
                // 200, so 0.5. Pixels no darker than the foreground add nothing.
                const int under = qGray(without.pixel(x, y));
                const int span = under - qGray(foreground.rgb());
                if (span > 0)
                    ink += std::clamp(double(under - qGray(with.pixel(x, y))) / span, 0.0, 1.0);
            }
        }
        // Sums alpha over a transparent 60×60 image, so a fully covered pixel adds 1, the same
        // scale as ink above.
        const auto inkAt = [&symbol, &foreground](int pixelSize) {
            QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            SymbolIcon::paint(painter, QRectF(image.rect()), symbol, pixelSize, foreground);
            painter.end();
            double covered = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x)
                    covered += qAlpha(image.pixel(x, y)) / 255.0;
            }
            return covered;
        };
        const double at14 = inkAt(14);
        const double at13 = inkAt(13);
        // The button's ink must be nearer the 14-pixel figure than the 13-pixel one, and within 5%
        // of it.
        QVERIFY2(qAbs(ink - at14) < qAbs(ink - at13) && qAbs(ink - at14) < 0.05 * at14,
                 qPrintable(QStringLiteral("ink %1; at 14 px %2, at 13 px %3").arg(ink).arg(at14).arg(at13)));
    }

    void pressAndRelease_data()
    {
        QTest::addColumn<LiquidGlassButton::Kind>("kind");
        QTest::addColumn<QColor>("tint");
        QTest::addColumn<qreal>("restOpacity");
        QTest::addColumn<qreal>("pressedOpacity");
        QTest::addColumn<bool>("glows");
        QTest::newRow("primary") << LiquidGlassButton::Kind::primary << Color::glassAccent() << 0.4 << 0.5 << true;
        QTest::newRow("destructive") << LiquidGlassButton::Kind::destructive << QColor(228, 84, 84) << 0.22 << 0.3 << false;
        QTest::newRow("neutral") << LiquidGlassButton::Kind::neutral << QColor(167, 176, 188) << 0.18 << 0.25 << false;
    }

    void pressAndRelease()
    {
        QFETCH(LiquidGlassButton::Kind, kind);
        QFETCH(QColor, tint);
        QFETCH(qreal, restOpacity);
        QFETCH(qreal, pressedOpacity);
        QFETCH(bool, glows);

        LiquidGlassButton button(kind, QStringLiteral("Close"), QStringLiteral("xmark"));
        button.resize(button.sizeHint());
        button.show();
        QSignalSpy clicks(&button, &QAbstractButton::clicked);
        QCOMPARE(button.tint().rgb(), tint.rgb());
        QCOMPARE(button.tintOpacity(), restOpacity);
        QCOMPARE(button.scale(), 1.0);
        QCOMPARE(button.glowColor().alpha() > 0, glows);
        if (glows)
            QVERIFY(qAbs(button.glowColor().alphaF() - 0.25) < 0.001);

        // isPressed changes at once, but the look animates, so each reading below comes after
        // finishAnimation.
        QTest::mousePress(&button, Qt::LeftButton, {}, centreOf(button));
        QVERIFY(button.isPressed());
        finishAnimation(button);
        QCOMPARE(button.tintOpacity(), pressedOpacity);
        QCOMPARE(button.scale(), 0.98);
        QCOMPARE(button.glowRadius(), 8.0);
        QCOMPARE(clicks.count(), 0);

        QTest::mouseRelease(&button, Qt::LeftButton, {}, centreOf(button));
        QVERIFY(!button.isPressed());
        // The click comes on release inside the button, never on press.
        QCOMPARE(clicks.count(), 1);
        finishAnimation(button);
        QCOMPARE(button.tintOpacity(), restOpacity);
        QCOMPARE(button.scale(), 1.0);
        QCOMPARE(button.glowRadius(), 18.0);
    }

    void animatesBetweenTheTwoLooks()
    {
        LiquidGlassButton button(LiquidGlassButton::Kind::destructive, QStringLiteral("Delete"));
        button.show();
        QTest::mousePress(&button, Qt::LeftButton, {}, centreOf(button));
        auto *animation = button.findChild<QVariantAnimation *>();
        QCOMPARE(animation->duration(), 150);
        // 75 of 150 ms is the middle, so both values must lie strictly between the rest and
        // pressed looks.
        animation->setCurrentTime(75);
        QVERIFY(button.tintOpacity() > 0.22 && button.tintOpacity() < 0.3);
        QVERIFY(button.scale() < 1.0 && button.scale() > 0.98);
        QTest::mouseRelease(&button, Qt::LeftButton, {}, centreOf(button));
    }

    void releaseOutsideClearsThePressWithoutAClick()
    {
        LiquidGlassButton button(LiquidGlassButton::Kind::neutral, QStringLiteral("Close"));
        button.resize(button.sizeHint());
        button.show();
        QSignalSpy clicks(&button, &QAbstractButton::clicked);
        QSignalSpy pressedChanges(&button, &LiquidGlassButton::isPressedChanged);

        QTest::mousePress(&button, Qt::LeftButton, {}, centreOf(button));
        QTest::mouseMove(&button, QPoint(-40, -40));
        QVERIFY2(button.isPressed(), "the press holds while the pointer is away");
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(-40, -40));
        QVERIFY(!button.isPressed());
        // Two changes: true on press, false on release; moving the pointer away changes nothing.
        QCOMPARE(pressedChanges.count(), 2);
        QCOMPARE(clicks.count(), 0);
        finishAnimation(button);
        QCOMPARE(button.scale(), 1.0);
    }

    void theGlowMarginDoesNotPress()
    {
        LiquidGlassButton button(LiquidGlassButton::Kind::primary, QStringLiteral("Refresh"));
        button.resize(button.sizeHint());
        button.show();
        // (1, 1) lies in the margin outside buttonRect, so this press must not take.
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(1, 1));
        QVERIFY(!button.isPressed());
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(1, 1));
    }

    void containerReservesRoomOnlyForAShadowItDraws()
    {
        LiquidGlassContainer shadowed(16, false, true);
        shadowed.resize(200, 100);
        QVERIFY(qAbs(shadowed.shadow().color().alphaF() - 0.12) < 0.001);
        QCOMPARE(shadowed.shadow().radius(), 16.0);
        QCOMPARE(shadowed.shadow().offset(), QPointF(0, 6));
        // The glass must stop more than 6 pixels above the widget's bottom, 6 being the shadow's
        // vertical offset.
        QVERIFY(shadowed.glassRect().bottom() < 100 - 6);

        LiquidGlassContainer flat(12, true, false);
        flat.resize(200, 100);
        QCOMPARE(flat.shadow().color().alpha(), 0);
        QCOMPARE(flat.glassRect(), QRectF(0, 0, 200, 100));
    }

    void dragHandleIsACentredBar()
    {
        LiquidGlassDragHandle handle;
        handle.resize(120, 20);
        // A 40 by 4 bar, centred in 120 by 20: x = (120 − 40) / 2 = 40 and y = (20 − 4) / 2 = 8.
        QCOMPARE(handle.barRect(), QRectF(40, 8, 40, 4));
    }
};

QTEST_MAIN(TestLiquidGlass)
#include "tst_liquid_glass.moc"
