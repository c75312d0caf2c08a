#include "support/fake_appearance.h"
#include "ui/color.h"
#include "ui/liquid_glass_button.h"
#include "ui/liquid_glass_container.h"
#include "ui/liquid_glass_drag_handle.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

Q_DECLARE_METATYPE(LiquidGlassButton::Kind)

namespace {

void finishAnimation(LiquidGlassButton &button)
{
    auto *animation = button.findChild<QVariantAnimation *>();
    QVERIFY(animation);
    animation->setCurrentTime(animation->duration());
}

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

        QTest::mousePress(&button, Qt::LeftButton, {}, centreOf(button));
        QVERIFY(button.isPressed());
        finishAnimation(button);
        QCOMPARE(button.tintOpacity(), pressedOpacity);
        QCOMPARE(button.scale(), 0.98);
        QCOMPARE(button.glowRadius(), 8.0);
        QCOMPARE(clicks.count(), 0);

        QTest::mouseRelease(&button, Qt::LeftButton, {}, centreOf(button));
        QVERIFY(!button.isPressed());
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
        QCOMPARE(handle.barRect(), QRectF(40, 8, 40, 4));
    }
};

QTEST_MAIN(TestLiquidGlass)
#include "tst_liquid_glass.moc"
