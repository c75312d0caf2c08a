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

    // The sidebar toggle's symbol shows a window with a sidebar: three solid upright strokes (the
    // frame's two sides and the divider a third of the way across), with the narrow pane on the
    // left, and solid top and bottom edges; not a table border of dots.
    void sidebarIsAFramedWindowWithAPane()
    {
        const int size = 18;
        const QImage image = SymbolIcon::pixmap(QStringLiteral("sidebar.left"), size, Qt::black).toImage();
        const auto inked = [&image](int x, int y) { return image.pixelColor(x, y).alpha() >= 128; };
        // Columns and rows inked along most of the frame's extent.
        QList<int> columns;
        QList<int> rows;
        for (int x = 0; x < size; ++x) {
            int count = 0;
            for (int y = 0; y < size; ++y)
                count += inked(x, y) ? 1 : 0;
            if (count >= size / 2)
                columns.append(x);
        }
        for (int y = 0; y < size; ++y) {
            int count = 0;
            for (int x = 0; x < size; ++x)
                count += inked(x, y) ? 1 : 0;
            if (count >= size * 3 / 4)
                rows.append(y);
        }
        // Runs of neighbouring columns count once.
        QList<int> strokes;
        for (const int x : columns) {
            if (strokes.isEmpty() || x - 1 != columns.value(columns.indexOf(x) - 1, -2))
                strokes.append(x);
        }
        QCOMPARE(strokes.size(), 3);
        QVERIFY2(strokes[1] - strokes[0] < strokes[2] - strokes[1], "the pane is the narrow part, on the left");
        QVERIFY(rows.size() >= 2);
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
