/*
 * Checks the app's icon in three places: each size AppIcon lists is drawn at exactly that size,
 * with an opaque pixel low in the middle and a transparent top-right corner; the main window's
 * icon offers every one of those sizes; and the desktop entry has a line naming AppIcon::kName as
 * its icon.
 */
#include "app/app_icon.h"
#include "app/main_window.h"
#include "app_fixture.h"

#include <QFile>
#include <QTest>

// The window and the desktop entry carry Verbalo's icon.
class WindowIconTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Q_INIT_RESOURCE(app_images); }

    void theLogoIsDrawnAtEverySize()
    {
        for (const int size : AppIcon::sizes()) {
            const QImage drawn = AppIcon::image(size);
            QCOMPARE(drawn.size(), QSize(size, size));
            // The speech bubble fills the middle; the corners stay see-through.
            QCOMPARE(qAlpha(drawn.pixel(size / 2, size * 3 / 4)), 255);
            QCOMPARE(qAlpha(drawn.pixel(size - 1, 0)), 0);
        }
    }

    void theMainWindowHasTheIcon()
    {
        AppFixture app;
        MainWindow window(app.context());
        const QList<QSize> available = window.windowIcon().availableSizes();
        for (const int size : AppIcon::sizes())
            QVERIFY2(available.contains(QSize(size, size)), qPrintable(QString::number(size)));
    }

    void theDesktopEntryNamesTheThemeIcon()
    {
        QFile entry(QStringLiteral(VERBALO_SOURCE_DIR "/resources/verbalo.desktop"));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        // Whole lines are compared, so an Icon= line with anything after the name does not match.
        QVERIFY(QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n')).contains(QStringLiteral("Icon=") + QLatin1String(AppIcon::kName)));
    }
};

QTEST_MAIN(WindowIconTest)
#include "window_icon_test.moc"
