#include "app/app_icon.h"
#include "app/main_window.h"
#include "support/app_fixture.h"
#include "support/test_paths.h"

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

    // Every size, once the window's first frame is drawn (it comes up with the small ones).
    void theMainWindowHasTheIcon()
    {
        AppFixture app;
        MainWindow window(app.context());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto missingSizes = [&window] {
            const QList<QSize> available = window.windowIcon().availableSizes();
            QStringList missing;
            for (const int size : AppIcon::sizes()) {
                if (!available.contains(QSize(size, size)))
                    missing.append(QString::number(size));
            }
            return missing;
        };
        QTRY_COMPARE(missingSizes(), QStringList());
    }

    void theDesktopEntryNamesTheThemeIcon()
    {
        QFile entry(TestPaths::sourceDir() + QStringLiteral("/resources/verbalo.desktop"));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(entry.readAll())
                    .split(QLatin1Char('\n'))
                    .contains(QStringLiteral("Icon=") + QLatin1String(AppIcon::kName)));
    }
};

QTEST_MAIN(WindowIconTest)
#include "tst_window_icon.moc"
