#include "support/drawn_contrast.h"
#include "support/fake_appearance.h"
#include "support/screenshot.h"
#include "ui/color.h"
#include "ui/sheet_overlay.h"

#include <QScreen>
#include <QTest>

namespace {

// A plain widget filled with the window's own background colour.
QWidget *filledWithBackground(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Color::appBackground().current());
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
    return widget;
}

} // namespace

// A sheet stands out from the dimmed window around it in both schemes, even when it is of the
// window's own colour (a dark sheet is hardly lighter than the dimmed dark window).
class TestSheetOverlay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theSheetHasAnEdgeAgainstTheDimmedWindow_data() { addColourSchemeRows(); }

    void theSheetHasAnEdgeAgainstTheDimmedWindow()
    {
        QFETCH(ColorScheme, scheme);
        FakeAppearance appearance(scheme);
        QWidget window;
        window.resize(640, 420);
        filledWithBackground(&window);
        QWidget *content = filledWithBackground(new QWidget);
        content->setFixedSize(320, 200);
        new SheetOverlay(content, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QImage drawn = window.grab().toImage();
        const QRect sheet = content->geometry();
        const QRgb inside = drawn.pixel(sheet.center());
        const QRgb around = drawn.pixel(4, 4);
        for (const QPoint &edge : {QPoint(sheet.left() - 1, sheet.center().y()), QPoint(sheet.center().x(), sheet.top() - 1),
                                   QPoint(sheet.right() + 1, sheet.center().y())}) {
            const QRgb line = drawn.pixel(edge);
            // The line stands out from the sheet, and from the window where the sheet does not.
            QVERIFY2(contrast(line, inside) >= 1.4 && std::max(contrast(line, around), contrast(inside, around)) >= 1.4,
                     qPrintable(QStringLiteral("edge %1 against inside %2 and around %3")
                                    .arg(QColor(line).name(), QColor(inside).name(), QColor(around).name())));
        }
        saveScreenshot(&window, QStringLiteral("sheet-edge"), scheme);
    }

    // What the window shows after the sheet grew and shrank (the screen's copy, not a fresh
    // rendering): one edge around the sheet as it is now, none where it was, and round corners.
    void theEdgeFollowsTheSheetsSizeAndIsRound_data() { addColourSchemeRows(); }

    void theEdgeFollowsTheSheetsSizeAndIsRound()
    {
        QFETCH(ColorScheme, scheme);
        FakeAppearance appearance(scheme);
        QWidget window;
        window.resize(640, 480);
        filledWithBackground(&window);
        // A sheet of its own colour, so its corners can be told from what is around them.
        auto *content = new QWidget;
        content->setPalette(QPalette(QColor(200, 40, 40)));
        content->setAutoFillBackground(true);
        content->setFixedSize(320, 200);
        new SheetOverlay(content, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto shown = [&window] {
            QCoreApplication::processEvents();
            return window.screen()->grabWindow(window.winId()).toImage();
        };
        const QRect small = content->geometry();
        QTRY_VERIFY(shown().pixel(small.left() - 1, small.center().y()) != shown().pixel(4, 4));

        for (const int height : {320, 120}) {
            const QRect before = content->geometry();
            content->setFixedSize(320, height);
            // Centred again by the layout.
            QTRY_VERIFY(content->height() == height && qAbs(content->geometry().center().y() - window.rect().center().y()) <= 1);
            const QRect after = content->geometry();
            QImage drawn = shown();
            // Wait for the repaint that follows the new size.
            QTRY_VERIFY((drawn = shown()).pixel(after.center().x(), after.top() - 1) != drawn.pixel(after.center()));
            const QRgb inside = drawn.pixel(after.center());
            const QRgb dimmed = drawn.pixel(4, 4);
            // Where the old edge ran, the sheet's colour or the dimmed window shows now.
            for (const int y : {before.top() - 1, before.bottom() + 1}) {
                if (y > after.top() + 2 && y < after.bottom() - 2)
                    QCOMPARE(QColor(drawn.pixel(after.center().x(), y)).name(), QColor(inside).name());
                else if (y < after.top() - 30 || y > after.bottom() + 40)
                    QCOMPARE(QColor(drawn.pixel(after.center().x(), y)).name(), QColor(dimmed).name());
            }
            // The corner pixel of the rectangle lies outside the rounded sheet.
            QVERIFY(contrast(drawn.pixel(after.topLeft() + QPoint(1, 1)), inside) >= 1.1);
            QVERIFY(contrast(drawn.pixel(after.topLeft() + QPoint(12, 12)), inside) < 1.01);
        }
        saveScreenshot(&window, QStringLiteral("sheet-resized"), scheme);
    }
    // A sheet keeps within the window less its margin on every side, whatever size or smallest
    // size it asks for, and takes that size again once the window has room for it.
    void theSheetStaysWithinTheWindow_data()
    {
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QSize>("maximum");
        QTest::newRow("a fixed size") << QSize(600, 700) << QSize(600, 700);
        QTest::newRow("a smallest size") << QSize(800, 700) << QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }

    void theSheetStaysWithinTheWindow()
    {
        QFETCH(QSize, minimum);
        QFETCH(QSize, maximum);
        FakeAppearance appearance(ColorScheme::light);
        QWidget window;
        window.resize(1200, 691);
        auto *content = new QWidget;
        content->setMinimumSize(minimum);
        content->setMaximumSize(maximum);
        new SheetOverlay(content, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto room = [&window] {
            return window.rect().marginsRemoved(
                QMargins(SheetOverlay::kMargin, SheetOverlay::kMargin, SheetOverlay::kMargin, SheetOverlay::kMargin));
        };
        QTRY_VERIFY2(room().contains(content->geometry()), qPrintable(QDebug::toString(content->geometry())));
        QCOMPARE(content->height(), room().height());
        // The window made smaller still, then large enough.
        window.resize(700, 500);
        QTRY_VERIFY2(room().contains(content->geometry()), qPrintable(QDebug::toString(content->geometry())));
        window.resize(1200, 900);
        QTRY_COMPARE(content->size(), minimum);
        QVERIFY(room().contains(content->geometry()));
    }
};

QTEST_MAIN(TestSheetOverlay)
#include "tst_sheet_overlay.moc"
