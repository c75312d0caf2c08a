// The build installs like a Linux desktop application: programs, their libraries found through
// the run path, a valid desktop entry, the icon in the hicolor theme and the configuration where
// the installed app looks for it.
#include "support/test_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run
{
    int exitCode = -1;
    QByteArray output;
};

Run run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(240000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAll()};
}

} // namespace

class InstallTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_prefix;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_prefix.isValid());
        const Run install = run(TestPaths::fromEnvironment("CMAKE_COMMAND"),
                                {QStringLiteral("--install"), TestPaths::fromEnvironment("VERBALO_BUILD_DIR"),
                                 QStringLiteral("--prefix"), m_prefix.path()});
        QVERIFY2(install.exitCode == 0, install.output.constData());
    }

    void programsFindTheirLibraries_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("linkedStatically");
        QTest::newRow("app's starter") << QStringLiteral("bin/verbalo") << true;
        QTest::newRow("app") << QStringLiteral("libexec/verbalo-app") << false;
        QTest::newRow("backend") << QStringLiteral("bin/verbalo-backend") << false;
    }

    void programsFindTheirLibraries()
    {
        QFETCH(QString, program);
        QFETCH(bool, linkedStatically);
        const QFileInfo installed(m_prefix.filePath(program));
        QVERIFY2(installed.isExecutable(), qPrintable(installed.filePath()));
        const Run libraries = run(QStringLiteral("ldd"), {installed.filePath()});
        if (linkedStatically) {
            // It loads no library at all, so none can be missing.
            QVERIFY2(libraries.output.contains("not a dynamic executable"), libraries.output.constData());
            return;
        }
        QCOMPARE(libraries.exitCode, 0);
        QVERIFY2(!libraries.output.contains("not found"), libraries.output.constData());
        // The installed program uses the installed libraries, not those of the build tree.
        QVERIFY2(!libraries.output.contains(TestPaths::fromEnvironment("VERBALO_BUILD_DIR").toUtf8()),
                 libraries.output.constData());
    }

    // The sound server's library and the codecs it brings load with the first capture, not with
    // the app: the first window does not wait for them.
    void theAppStartsWithoutTheSoundServersLibrary()
    {
        const Run libraries = run(QStringLiteral("ldd"), {m_prefix.filePath(QStringLiteral("libexec/verbalo-app"))});
        QCOMPARE(libraries.exitCode, 0);
        QVERIFY2(libraries.output.contains("libverbalo_core.so"), libraries.output.constData());
        QVERIFY2(!libraries.output.contains("libpulse"), libraries.output.constData());
    }

    void desktopEntryIsValid()
    {
        const QString entry = m_prefix.filePath(QStringLiteral("share/applications/verbalo.desktop"));
        QVERIFY(QFileInfo::exists(entry));
        const Run validation = run(QStringLiteral("desktop-file-validate"), {entry});
        QVERIFY2(validation.exitCode == 0 && validation.output.trimmed().isEmpty(), validation.output.constData());
    }

    void iconAndConfigurationAreInPlace()
    {
        QVERIFY(QFileInfo::exists(m_prefix.filePath(QStringLiteral("share/icons/hicolor/scalable/apps/verbalo.svg"))));
        // Where the installed app looks: ../share/verbalo/Config.plist from its binary.
        QVERIFY(QFileInfo::exists(m_prefix.filePath(QStringLiteral("libexec/../share/verbalo/Config.plist"))));
    }

    // What the desktop starts, bin/verbalo, becomes the installed app when no Verbalo runs.
    void theInstalledStarterBecomesTheInstalledApp()
    {
        QTemporaryDir runtime; // where no instance listens
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess starter;
        starter.setProcessEnvironment(environment);
        starter.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        starter.setStandardOutputFile(QProcess::nullDevice());
        starter.start(m_prefix.filePath(QStringLiteral("bin/verbalo")), {});
        QVERIFY(starter.waitForStarted());
        const QString app = QFileInfo(m_prefix.filePath(QStringLiteral("libexec/verbalo-app"))).canonicalFilePath();
        const QString running = QStringLiteral("/proc/%1/exe").arg(starter.processId());
        const bool becameTheApp = QTest::qWaitFor([&] { return QFileInfo(running).canonicalFilePath() == app; }, 10000);
        starter.kill();
        starter.waitForFinished();
        QVERIFY2(becameTheApp, qPrintable(app));
    }
};

QTEST_GUILESS_MAIN(InstallTest)
#include "tst_install.moc"
