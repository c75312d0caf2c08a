#include "ui/symbol_icon.h"
#include "ui/symbol_table.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QTest>

class TestSymbolIcon : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyNameHasAGlyphOfTheIconFont()
    {
        const QFontMetrics metrics(SymbolIcon::font(24));
        QVERIFY(SymbolTable::names().size() > 60);
        for (const QString &name : SymbolTable::names()) {
            const std::optional<char32_t> codePoint = SymbolTable::codePoint(name);
            QVERIFY2(codePoint, qPrintable(name));
            QVERIFY2(metrics.inFontUcs4(uint(*codePoint)), qPrintable(name));
        }
    }

    void drawsAtTheSizeAndColourAsked()
    {
        const QImage image = SymbolIcon::pixmap(QStringLiteral("house"), 32, QColor(200, 0, 0)).toImage();
        QCOMPARE(image.size(), QSize(32, 32));
        int inked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.alpha() == 255) {
                    ++inked;
                    QCOMPARE(pixel.rgb(), QColor(200, 0, 0).rgb());
                }
            }
        }
        QVERIFY2(inked > 32 * 32 / 8, "the glyph covers a fair part of its square");
        QVERIFY(inked < 32 * 32);
    }

    void unknownNamesDrawNothing()
    {
        QVERIFY(!SymbolTable::codePoint(QStringLiteral("no.such.symbol")));
        QVERIFY(SymbolIcon::glyph(QStringLiteral("no.such.symbol")).isEmpty());
        const QImage image = SymbolIcon::pixmap(QStringLiteral("no.such.symbol"), 16, Qt::black).toImage();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                QCOMPARE(image.pixelColor(x, y).alpha(), 0);
        }
    }
};

QTEST_MAIN(TestSymbolIcon)
#include "tst_symbol_icon.moc"
