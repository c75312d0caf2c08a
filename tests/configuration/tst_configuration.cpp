// Configuration resource: environments, tables and fallbacks.
#include "app/configuration.h"
#include "support/diagnostic_capture.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Wraps a dictionary body in the XML property-list header and a root dict element, so each test
// supplies only its key/value entries.
QString plist(const QString &body)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<plist version=\"1.0\"><dict>")
        + body + QStringLiteral("</dict></plist>\n");
}

// URL tables shared by the environment rows. The redirect table has no Local entry, so the Local
// row expects the same redirect that missingRedirectTable gets when the whole table is absent.
// Adjacent string literals join at compile time, so the stored URLs read as ordinary addresses.
const QString kTables = QStringLiteral(
    "<key>APIURLs</key><dict>"
    "  <key>Local</key><string>http:/" "/127.0.0.1:9999/</string>"
    "  <key>Development</key><string>https:/" "/dev.example</string>"
    "  <key>Production</key><string>https:/" "/prod.example</string>"
    "</dict>"
    "<key>OAuthRedirectURIs</key><dict>"
    "  <key>Development</key><string>verbalo-dev:/" "/oauth/callback</string>"
    "  <key>Production</key><string>verbalo:/" "/oauth/callback?prod</string>"
    "</dict>");

} // namespace

// Each slot builds a Configuration from a freshly written plist or a given path. It then checks
// the accessors and the exact diagnostic lines that DiagnosticCapture records.
class ConfigurationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Supplies the rows that environments() runs against. The Environment entry is the only thing
    // that varies between rows.
    void environments_data();
    void environments();
    void missingBaseAddress();
    void missingRedirectTable();
    void missingFile();
    void notADictionary();
    void shippedResource();
    void furtherTables();

private:
    QString write(const QString &contents);
    // Holds every written plist. It lives as long as the test object, so paths returned by write
    // stay valid for the whole run.
    QTemporaryDir m_dir;
    // Counter that gives each written file a distinct name.
    int m_files = 0;
};

QString ConfigurationTest::write(const QString &contents)
{
    // The pre-increment names the first file Config1.plist, the second Config2.plist, and so on.
    // notADictionary writes three files in one slot without overwriting an earlier one.
    const QString path = m_dir.filePath(QStringLiteral("Config%1.plist").arg(++m_files));
    QFile file(path);
    // Aborts the entire run, because a test continuing without its file would report misleading
    // failures.
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(contents.toUtf8());
    return path;
}

void ConfigurationTest::environments_data()
{
    QTest::addColumn<QString>("environmentEntry");
    QTest::addColumn<int>("environment");
    QTest::addColumn<QString>("baseURL");
    QTest::addColumn<QString>("redirect");

    QTest::newRow("Local") << "<key>Environment</key><string>Local</string>" << int(AppEnvironment::local)
                           << "http://127.0.0.1:9999/" << "verbalo://oauth/callback";
    QTest::newRow("Production") << "<key>Environment</key><string>Production</string>" << int(AppEnvironment::production)
                                << "https://prod.example" << "verbalo://oauth/callback?prod";
    QTest::newRow("Development") << "<key>Environment</key><string>Development</string>" << int(AppEnvironment::development)
                                 << "https://dev.example" << "verbalo-dev://oauth/callback";
    // Environment names match case-sensitively. "production", an unknown name, a non-string value
    // and a missing key all fall back to Development with its URLs.
    QTest::newRow("lower case") << "<key>Environment</key><string>production</string>" << int(AppEnvironment::development)
                                << "https://dev.example" << "verbalo-dev://oauth/callback";
    QTest::newRow("unknown name") << "<key>Environment</key><string>Staging</string>" << int(AppEnvironment::development)
                                  << "https://dev.example" << "verbalo-dev://oauth/callback";
    QTest::newRow("not a string") << "<key>Environment</key><integer>1</integer>" << int(AppEnvironment::development)
                                  << "https://dev.example" << "verbalo-dev://oauth/callback";
    QTest::newRow("missing") << "" << int(AppEnvironment::development) << "https://dev.example" << "verbalo-dev://oauth/callback";
}

void ConfigurationTest::environments()
{
    QFETCH(QString, environmentEntry);
    QFETCH(int, environment);
    QFETCH(QString, baseURL);
    QFETCH(QString, redirect);

    // The capture is created before construction, so the load message is recorded.
    DiagnosticCapture capture;
    const Configuration configuration(write(plist(environmentEntry + kTables)));
    QCOMPARE(capture.lines(), QStringList{QStringLiteral("✅ Configuration loaded successfully")});
    QCOMPARE(int(configuration.environment()), environment);
    QCOMPARE(configuration.apiBaseURL(), baseURL); // unchanged, trailing slash included
    QCOMPARE(configuration.oauthRedirectURI(), redirect);
    // Still one line after three accessor calls: successful lookups emit no diagnostics.
    QCOMPARE(capture.lines().size(), 1);
}

void ConfigurationTest::missingBaseAddress()
{
    // Production is selected, but the API table has only a Local entry.
    const Configuration configuration(write(plist(QStringLiteral(
        "<key>Environment</key><string>Production</string>"
        "<key>APIURLs</key><dict><key>Local</key><string>http://127.0.0.1:1</string></dict>"))));
    // Created after construction, so only the accessor warnings are seen.
    DiagnosticCapture capture;
    QCOMPARE(configuration.apiBaseURL(), QString());
    // Calling twice yields the two-line warning twice. A failed lookup is reported on every call,
    // not remembered.
    QCOMPARE(configuration.apiBaseURL(), QString());
    const QStringList warning{QStringLiteral("⚠️ API URL not found for Production"),
                              QStringLiteral("   Check your Config.plist file!")};
    QCOMPARE(capture.lines(), warning + warning);

    // A table whose values are not all text is not a dictionary of strings.
    const Configuration mixed(write(plist(QStringLiteral(
        "<key>Environment</key><string>Local</string>"
        "<key>APIURLs</key><dict><key>Local</key><string>http://a</string><key>Other</key><integer>3</integer></dict>"))));
    // Drops the earlier warnings so the first captured line belongs to the mixed table.
    capture.clear();
    QCOMPARE(mixed.apiBaseURL(), QString());
    QCOMPARE(capture.lines().first(), QStringLiteral("⚠️ API URL not found for Local"));
}

void ConfigurationTest::missingRedirectTable()
{
    // With no redirect table at all, the redirect falls back to the default scheme silently,
    // unlike a missing API URL.
    const Configuration configuration(write(plist(QStringLiteral("<key>Environment</key><string>Local</string>"))));
    DiagnosticCapture capture;
    QCOMPARE(configuration.oauthRedirectURI(), QStringLiteral("verbalo://oauth/callback"));
    QVERIFY(capture.lines().isEmpty());
}

void ConfigurationTest::missingFile()
{
    DiagnosticCapture capture;
    // A missing file gives one warning, an empty dictionary, the Development environment and the
    // default redirect.
    const Configuration configuration(m_dir.filePath(QStringLiteral("absent.plist")));
    QCOMPARE(capture.lines(), QStringList{QStringLiteral("⚠️ Config.plist not found!")});
    QVERIFY(configuration.configDict().isEmpty());
    QCOMPARE(configuration.environment(), AppEnvironment::development);
    QCOMPARE(configuration.oauthRedirectURI(), QStringLiteral("verbalo://oauth/callback"));
    capture.clear();
    // The API lookup still warns, naming the default Development environment.
    QCOMPARE(configuration.apiBaseURL(), QString());
    QCOMPARE(capture.lines(), (QStringList{QStringLiteral("⚠️ API URL not found for Development"),
                                           QStringLiteral("   Check your Config.plist file!")}));

    // The shared instance reads the override once, at first use.
    Configuration::setPathOverride(m_dir.filePath(QStringLiteral("absent.plist")));
    capture.clear();
    Configuration::reloadSharedForTesting();
    Configuration::shared();
    // Only one warning follows reload plus shared(), so the two calls together read the file once.
    QCOMPARE(capture.lines(), QStringList{QStringLiteral("⚠️ Config.plist not found!")});
    // Clears the override so later slots resolve the path normally.
    Configuration::setPathOverride(QString());
}

void ConfigurationTest::notADictionary()
{
    DiagnosticCapture capture;
    Configuration configuration(write(plist(kTables)));
    // An array root and non-plist text are both reported with the same message as a missing file.
    configuration.loadConfiguration(write(QStringLiteral("<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>")));
    configuration.loadConfiguration(write(QStringLiteral("not a plist at all")));
    QCOMPARE(capture.lines(), (QStringList{QStringLiteral("✅ Configuration loaded successfully"),
                                           QStringLiteral("⚠️ Config.plist not found!"),
                                           QStringLiteral("⚠️ Config.plist not found!")}));
    QCOMPARE(configuration.apiBaseURL(), QStringLiteral("https://dev.example")); // previous dictionary kept
}

void ConfigurationTest::shippedResource()
{
    // VERBALO_SOURCE_DIR comes from the build, so this reads the shipped resource from the source
    // tree.
    const Configuration configuration(QStringLiteral(VERBALO_SOURCE_DIR "/resources/Config.plist"));
    QCOMPARE(configuration.environment(), AppEnvironment::local);
    QCOMPARE(configuration.apiBaseURL(), QStringLiteral("http://127.0.0.1:8787"));
    QCOMPARE(configuration.oauthRedirectURI(), QStringLiteral("verbalo://oauth/callback"));

    qputenv("VERBALO_CONFIG", QByteArray("/somewhere/Config.plist"));
    // With no override, the VERBALO_CONFIG environment variable decides the path.
    QCOMPARE(Configuration::resourcePath(), QStringLiteral("/somewhere/Config.plist"));
    Configuration::setPathOverride(QStringLiteral("/tests/Config.plist"));
    // An override takes precedence over the environment variable.
    QCOMPARE(Configuration::resourcePath(), QStringLiteral("/tests/Config.plist"));
    // The override is cleared before the variable is unset, so the final lookup uses the default
    // location.
    Configuration::setPathOverride(QString());
    qunsetenv("VERBALO_CONFIG");
    // This test's folder has no Config.plist: the lookup says so instead of reading the sources'.
    QCOMPARE(Configuration::resourcePath(), QCoreApplication::applicationDirPath() + QStringLiteral("/Config.plist"));
    DiagnosticCapture capture;
    // Reloading the shared instance from that default location reports the missing file.
    Configuration::reloadSharedForTesting();
    QCOMPARE(capture.lines(), QStringList{QStringLiteral("⚠️ Config.plist not found!")});
}

void ConfigurationTest::furtherTables()
{
    const Configuration configuration(write(plist(QStringLiteral(
        "<key>Environment</key><string>Local</string>"
        "<key>HelpCenterURLs</key><dict><key>Local</key><string>http://127.0.0.1:8787/help</string></dict>"))));
    // Tables beyond the API and redirect ones are read through the same per-environment lookup,
    // returning the entry for the current environment.
    QCOMPARE(configuration.entryForEnvironment(QStringLiteral("HelpCenterURLs")), QStringLiteral("http://127.0.0.1:8787/help"));
    // An absent table yields an empty optional rather than a string.
    QCOMPARE(configuration.entryForEnvironment(QStringLiteral("LegalURLs")), std::nullopt);
}

// Runs the slots under a QCoreApplication. applicationDirPath in shippedResource needs an
// application object.
QTEST_GUILESS_MAIN(ConfigurationTest)
#include "tst_configuration.moc"
