#include "support/test_paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Outcome
{
    int exitCode = -1;
    QString output;
};

// Runs scripts/build.sh on the build folder with the arguments, the packages taken as checked.
Outcome runBuildScript(const QString &buildDir, const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VERBALO_BUILD_DIR"), buildDir);
    environment.insert(QStringLiteral("VERBALO_PACKAGES_CHECKED"), QStringLiteral("1"));
    QProcess bash;
    bash.setProcessEnvironment(environment);
    bash.setProcessChannelMode(QProcess::MergedChannels);
    bash.start(QStringLiteral("bash"),
               QStringList{TestPaths::sourceDir() + QStringLiteral("/scripts/build.sh")} + arguments);
    if (!bash.waitForFinished(240000))
        bash.kill();
    bash.waitForFinished();
    return {bash.exitStatus() == QProcess::NormalExit ? bash.exitCode() : -1, QString::fromUtf8(bash.readAll())};
}

QString contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// scripts/build.sh builds with Ninja, also in a build folder that another build tool was set up for
// (CMake refuses to change the tool of a folder by itself).
class BuildScriptTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aFolderOfAnotherBuildToolIsSetUpAgain()
    {
        QTemporaryDir buildDir;
        QVERIFY(buildDir.isValid());
        QVERIFY(QDir(buildDir.path()).mkpath(QStringLiteral("CMakeFiles")));
        QFile cache(buildDir.filePath(QStringLiteral("CMakeCache.txt")));
        QVERIFY(cache.open(QIODevice::WriteOnly));
        cache.write("CMAKE_BUILD_TYPE:STRING=RelWithDebInfo\nVERBALO_WERROR:BOOL=ON\n"
                    "CMAKE_GENERATOR:INTERNAL=Unix Makefiles\nCMAKE_HOME_DIRECTORY:INTERNAL="
                    + TestPaths::sourceDir().toUtf8() + "\n");
        cache.close();

        // build.ninja: the cheapest target, up to date once the folder is set up.
        const Outcome first = runBuildScript(buildDir.path(), {QStringLiteral("build.ninja")});
        QVERIFY2(first.exitCode == 0, qPrintable(first.output));
        QVERIFY2(first.output.contains(QStringLiteral("setting it up again for Ninja")), qPrintable(first.output));
        QVERIFY(contents(cache.fileName()).contains(QStringLiteral("\nCMAKE_GENERATOR:INTERNAL=Ninja\n")));
        QVERIFY(QFile::exists(buildDir.filePath(QStringLiteral("build.ninja"))));

        // Set up once: the next build neither sets the folder up again nor configures it.
        const QDateTime configured = QFileInfo(cache.fileName()).lastModified();
        const Outcome again = runBuildScript(buildDir.path(), {QStringLiteral("build.ninja")});
        QVERIFY2(again.exitCode == 0, qPrintable(again.output));
        QVERIFY2(!again.output.contains(QStringLiteral("setting it up again")), qPrintable(again.output));
        QCOMPARE(QFileInfo(cache.fileName()).lastModified(), configured);
    }
};

QTEST_GUILESS_MAIN(BuildScriptTest)
#include "tst_build_script.moc"
