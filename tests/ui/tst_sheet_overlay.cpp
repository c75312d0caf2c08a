#include "support/drawn_contrast.h"
#include "support/fake_appearance.h"
#include "support/screenshot.h"
#include "ui/color.h"
#include "ui/sheet_overlay.h"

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
};

QTEST_MAIN(TestSheetOverlay)
#include "tst_sheet_overlay.moc"
