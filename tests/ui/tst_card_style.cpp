/*
 * Checks how CardStyle paints by drawing a card onto a transparent image and reading single
 * pixels. paintEdge draws a top edge whose strength depends on the style and the scheme and fades
 * along the sides. paintShadows draws a dark shadow that lies mostly below the card.
 */
#include "support/metatypes.h"
#include "ui/card_style.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

// Lets a pointer to one of the shared styles be a test data column.
Q_DECLARE_METATYPE(const CardStyle *)

namespace {

// A card whose top edge runs along the middle of pixel row 20, painted on transparency.
QImage paintedCard(const CardStyle &style, ColorScheme scheme, bool withShadows)
{
    QImage image(200, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The half-pixel offset centres the edges on pixel rows and columns, so the top edge falls on
    // row 20 and the bottom on row 80.
    const QRectF card(20.5, 20.5, 160, 60);
    if (withShadows)
        style.paintShadows(painter, card);
    style.paintEdge(painter, card, scheme);
    return image;
}

} // namespace

class TestCardStyle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void edgeFadesFromItsTopOpacity_data()
    {
        QTest::addColumn<const CardStyle *>("style");
        QTest::addColumn<ColorScheme>("scheme");
        QTest::addColumn<qreal>("opacity");
        QTest::newRow("medium, light") << &CardStyle::shadowMedium() << ColorScheme::light << 0.5;
        QTest::newRow("medium, dark") << &CardStyle::shadowMedium() << ColorScheme::dark << 0.15;
        QTest::newRow("large, light") << &CardStyle::shadowLarge() << ColorScheme::light << 0.6;
        QTest::newRow("large, dark") << &CardStyle::shadowLarge() << ColorScheme::dark << 0.2;
    }

    void edgeFadesFromItsTopOpacity()
    {
        QFETCH(const CardStyle *, style);
        QFETCH(ColorScheme, scheme);
        QFETCH(qreal, opacity);
        const QImage image = paintedCard(*style, scheme, false);
        // The middle of the top edge must have a full red channel and an alpha within 0.03 of the
        // style's opacity for that scheme.
        const QColor top = image.pixelColor(100, 20);
        QCOMPARE(top.red(), 255);
        QVERIFY2(qAbs(top.alphaF() - opacity) < 0.03, qPrintable(QString::number(top.alphaF())));
        // Halfway down the left side the edge must be at most about half as strong, at the bottom
        // nearly gone, and inside the card nothing is painted.
        const QColor side = image.pixelColor(20, 60);
        QVERIFY(side.alphaF() < opacity / 2 + 0.03);
        QCOMPARE(image.pixelColor(100, 80).alpha() <= 2, true);
        QCOMPARE(image.pixelColor(100, 50).alpha(), 0);
    }

    void shadowFallsBelowTheCard_data()
    {
        QTest::addColumn<const CardStyle *>("style");
        QTest::newRow("medium") << &CardStyle::shadowMedium();
        QTest::newRow("large") << &CardStyle::shadowLarge();
    }

    void shadowFallsBelowTheCard()
    {
        QFETCH(const CardStyle *, style);
        const QImage image = paintedCard(*style, ColorScheme::light, true);
        // Row 83 lies three pixels below the card and row 18 two above; the shadow must be
        // stronger below, black, and gone by row 118.
        const int below = image.pixelColor(100, 83).alpha();
        const int above = image.pixelColor(100, 18).alpha();
        QVERIFY2(below > 10, qPrintable(QString::number(below)));
        QVERIFY(below > above);
        QCOMPARE(image.pixelColor(100, 83).red(), 0);
        QCOMPARE(image.pixelColor(100, 118).alpha(), 0);
    }
};

QTEST_MAIN(TestCardStyle)
#include "tst_card_style.moc"
