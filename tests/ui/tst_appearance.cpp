/*
 * Checks how Appearance settles on light or dark, and how the desktop portal's setting is read
 * over D-Bus. A forced scheme wins first, then the preference from a ColorSchemeSource, then
 * whether the application palette's Window colour is dark. colorSchemeChanged fires each time that
 * result moves. PortalColorSchemeSource is checked for how it maps portal values, and, when a
 * session bus exists, against a fake portal service that answers ReadOne and emits SettingChanged.
 */
#include "support/fake_color_scheme_source.h"
#include "platform/appearance/portal_color_scheme_source.h"
#include "ui/appearance.h"

#include <QApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>

// Lets an optional scheme be a test data column and be compared by QCOMPARE.
Q_DECLARE_METATYPE(std::optional<ColorScheme>)

namespace {

// Stands in for the desktop portal's settings on the test's private session bus.
class FakePortalSettings : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    // Returned for the color-scheme key; the cases below expect 1 to read as dark.
    uint value = 1;

public Q_SLOTS:
    QDBusVariant ReadOne(const QString &nameSpace, const QString &key)
    {
        // Only the appearance namespace together with the color-scheme key returns the stored
        // number; any other pair gets an empty string variant.
        if (nameSpace == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme"))
            return QDBusVariant(value);
        return QDBusVariant(QString());
    }

Q_SIGNALS:
    void SettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);
};

// Sets the application palette's Window colour, the fallback Appearance reads when no scheme is
// forced and the desktop states none.
void setWindowColor(const QColor &color)
{
    QPalette palette = QGuiApplication::palette();
    palette.setColor(QPalette::Window, color);
    QGuiApplication::setPalette(palette);
}

} // namespace

class TestAppearance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decision_data()
    {
        QTest::addColumn<std::optional<ColorScheme>>("forced");
        QTest::addColumn<std::optional<ColorScheme>>("desktop");
        QTest::addColumn<QColor>("window");
        QTest::addColumn<ColorScheme>("expected");
        // In each row the forced value, the desktop's preference and the window colour disagree,
        // so the expected result shows which one wins: forced beats desktop, and desktop beats
        // palette.
        const std::optional<ColorScheme> none;
        const QColor darkWindow(0x20, 0x20, 0x20);
        const QColor lightWindow(0xEF, 0xEF, 0xEF);
        QTest::newRow("forced dark wins") << std::optional(ColorScheme::dark) << std::optional(ColorScheme::light) << lightWindow << ColorScheme::dark;
        QTest::newRow("forced light wins") << std::optional(ColorScheme::light) << std::optional(ColorScheme::dark) << darkWindow << ColorScheme::light;
        QTest::newRow("desktop prefers dark") << none << std::optional(ColorScheme::dark) << lightWindow << ColorScheme::dark;
        QTest::newRow("desktop prefers light") << none << std::optional(ColorScheme::light) << darkWindow << ColorScheme::light;
        // With nothing forced and no preference, a 0x20 grey window reads as dark and a 0xEF one
        // as light.
        QTest::newRow("no preference, dark palette") << none << none << darkWindow << ColorScheme::dark;
        QTest::newRow("no preference, light palette") << none << none << lightWindow << ColorScheme::light;
    }

    void decision()
    {
        QFETCH(std::optional<ColorScheme>, forced);
        QFETCH(std::optional<ColorScheme>, desktop);
        QFETCH(QColor, window);
        QFETCH(ColorScheme, expected);
        setWindowColor(window);
        FakeColorSchemeSource source;
        source.setColorScheme(desktop);
        Appearance appearance(source, forced);
        QCOMPARE(appearance.colorScheme(), expected);
    }

    void followsTheDesktopAndThePalette()
    {
        setWindowColor(QColor(0xEF, 0xEF, 0xEF));
        FakeColorSchemeSource source;
        Appearance appearance(source);
        QSignalSpy spy(&appearance, &Appearance::colorSchemeChanged);

        // Each change that moves the result emits exactly one signal: dark from the desktop, light
        // from the palette once the preference clears, then dark again when the palette darkens.
        source.setColorScheme(ColorScheme::dark);
        QCOMPARE(appearance.colorScheme(), ColorScheme::dark);
        QCOMPARE(spy.count(), 1);

        source.setColorScheme(std::nullopt);
        QCOMPARE(appearance.colorScheme(), ColorScheme::light);
        QCOMPARE(spy.count(), 2);

        setWindowColor(QColor(0x10, 0x10, 0x10));
        QCOMPARE(appearance.colorScheme(), ColorScheme::dark);
        QCOMPARE(spy.count(), 3);

        // Forcing light moves the result from dark, so the fourth signal comes from that, and
        // darkening the palette afterwards changes nothing.
        appearance.setForcedScheme(ColorScheme::light);
        setWindowColor(QColor(0x20, 0x20, 0x20));
        QCOMPARE(appearance.colorScheme(), ColorScheme::light);
        QCOMPARE(spy.count(), 4);
    }

    void parsesTheForcingVariable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<ColorScheme>>("expected");
        // Matching ignores case, and any other text, empty included, forces nothing.
        QTest::newRow("dark") << "dark" << std::optional(ColorScheme::dark);
        QTest::newRow("Light") << "Light" << std::optional(ColorScheme::light);
        QTest::newRow("empty") << "" << std::optional<ColorScheme>();
        QTest::newRow("other") << "auto" << std::optional<ColorScheme>();
    }

    void parsesTheForcingVariable()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<ColorScheme>, expected);
        QCOMPARE(Appearance::parseForcedScheme(text), expected);
    }

    void portalValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<std::optional<ColorScheme>>("expected");
        // 0 means no preference, 1 dark and 2 light. Other numbers and non-numbers give nothing,
        // and a variant wrapped twice is unwrapped.
        QTest::newRow("no preference") << QVariant(0u) << std::optional<ColorScheme>();
        QTest::newRow("prefer dark") << QVariant(1u) << std::optional(ColorScheme::dark);
        QTest::newRow("prefer light") << QVariant(2u) << std::optional(ColorScheme::light);
        QTest::newRow("unknown") << QVariant(7u) << std::optional<ColorScheme>();
        QTest::newRow("nested variant") << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(1u))))
                                        << std::optional(ColorScheme::dark);
        QTest::newRow("not a number") << QVariant(QStringLiteral("dark")) << std::optional<ColorScheme>();
    }

    void portalValues()
    {
        QFETCH(QVariant, value);
        QFETCH(std::optional<ColorScheme>, expected);
        QCOMPARE(PortalColorSchemeSource::fromPortalValue(value), expected);
    }

    void readsAndFollowsThePortal()
    {
        // A real session bus is needed, so without one the case is skipped rather than failed.
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            QSKIP("no session bus");
        FakePortalSettings portal;
        // The fake is exported at the portal's object path and service name so the source finds it
        // there.
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

        PortalColorSchemeSource source(bus);
        QSignalSpy spy(&source, &ColorSchemeSource::colorSchemeChanged);
        // The first read is asynchronous: the source signals once the ReadOne reply comes, and the
        // fake's value 1 gives dark.
        QVERIFY(spy.wait(5000));
        QCOMPARE(source.colorScheme(), std::optional(ColorScheme::dark));

        // A SettingChanged for the same key carrying 2 must move the source to light.
        Q_EMIT portal.SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                                     QDBusVariant(2u));
        QVERIFY(spy.wait(5000));
        QCOMPARE(source.colorScheme(), std::optional(ColorScheme::light));

        // Unregistering leaves the bus without the service for later cases, such as the one
        // without a portal.
        bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
    }

    void noPortalMeansNoPreference()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            QSKIP("no session bus");
        PortalColorSchemeSource source(bus);
        QSignalSpy spy(&source, &ColorSchemeSource::colorSchemeChanged);
        // With no service, no change arrives within 300 ms and the scheme stays unset.
        QVERIFY(!spy.wait(300));
        QCOMPARE(source.colorScheme(), std::optional<ColorScheme>());
    }
};

QTEST_MAIN(TestAppearance)
#include "tst_appearance.moc"
