#include "support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What scripts/install.sh may run besides the stand-ins. The test's PATH holds links to these and
// nothing else, so no real sudo, apt-get or dpkg-query of this machine can answer in their place.
const QStringList kTools{QStringLiteral("awk"),     QStringLiteral("cksum"), QStringLiteral("cut"),
                         QStringLiteral("dirname"), QStringLiteral("mkdir"), QStringLiteral("touch")};

// Stand-ins for the package tools of a machine on which some of the packages were installed. Each
// writes what it was asked into the folder named by STUB_DIR.
const char kDpkgQuery[] = R"(#!/bin/bash
# Knows the first $STUB_KNOWN packages asked for (all of them with "all"); exits 1, as the real one
# does, when it was asked for one that was never installed.
n=0; status=0
for a in "$@"; do
  case $a in -*) continue ;; esac
  n=$((n + 1)); echo "$a" >>"$STUB_DIR/asked"
  if [ "$STUB_KNOWN" = all ] || [ $n -le "$STUB_KNOWN" ]; then echo "$a ii "
  else echo "dpkg-query: no packages found matching $a" >&2; status=1; fi
done
exit $status
)";
// Logs each argument line to apt-calls. update and install exit with the status their variables
// give, e.g. 100 makes the script report that step's failure.
const char kAptGet[] = R"(#!/bin/bash
echo "$*" >>"$STUB_DIR/apt-calls"
case $1 in
  update) echo "Reading package lists..."; exit "$STUB_UPDATE_STATUS" ;;
  install) echo "Setting up..."; exit "$STUB_INSTALL_STATUS" ;;
esac
)";
// Prints STUB_UID only for -u; a uid of 0 makes the script run as root.
const char kId[] = "#!/bin/bash\n[ \"$1\" = -u ] && echo \"$STUB_UID\"\n";
// Prints one password-database line whose home is home-from-passwd under STUB_DIR, which the
// script uses when HOME is unset.
const char kGetent[] = "#!/bin/bash\necho \"person:x:$STUB_UID:$STUB_UID::$STUB_DIR/home-from-passwd:/bin/bash\"\n";
// Logs one line per call and then runs the command itself, so apt-get calls made through sudo are
// still recorded.
const char kSudo[] = "#!/bin/bash\necho sudo >>\"$STUB_DIR/sudo-calls\"\nexec \"$@\"\n";

// The file is made owner-executable so bash can run it from PATH. A failed QVERIFY here returns
// from this helper only, but the failure is still recorded for the test.
void writeProgram(const QString &path, const QByteArray &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// A missing file gives an empty list, and blank lines are dropped.
QStringList lines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// scripts/install.sh as a newcomer meets it: on a fresh Debian machine most of its packages were
// never installed, the shell may have no HOME, and a user who is not root may have no sudo.
class InstallScriptTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void installsWhatIsMissing_data()
    {
        QTest::addColumn<QString>("known");
        QTest::addColumn<int>("uid");
        QTest::addColumn<bool>("hasSudo");
        QTest::addColumn<bool>("hasHome");
        QTest::addColumn<int>("updateStatus");
        QTest::addColumn<int>("installStatus");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");

        // known is how many of the asked packages dpkg-query reports installed; "all" reports
        // every one.
        QTest::newRow("some installed") << "3" << 0 << false << true << 0 << 0 << 0 << "missing Debian packages: ";
        QTest::newRow("none installed") << "0" << 0 << false << true << 0 << 0 << 0 << "missing Debian packages: ";
        QTest::newRow("all installed") << "all" << 0 << false << true << 0 << 0 << 0 << "";
        QTest::newRow("no HOME") << "3" << 0 << false << false << 0 << 0 << 0 << "missing Debian packages: ";
        QTest::newRow("not root, with sudo")
            << "3" << 1000 << true << true << 0 << 0 << 0 << "missing Debian packages: ";
        QTest::newRow("not root, no sudo")
            << "3" << 1000 << false << true << 0 << 0 << 1 << "run this as root, or install sudo";
        QTest::newRow("apt-get update fails") << "3" << 0 << false << true << 100 << 0 << 1 << "apt-get update failed";
        QTest::newRow("apt-get install fails")
            << "3" << 0 << false << true << 0 << 100 << 1 << "apt-get install failed";
    }

    void installsWhatIsMissing()
    {
        QFETCH(QString, known);
        QFETCH(int, uid);
        QFETCH(bool, hasSudo);
        QFETCH(bool, hasHome);
        QFETCH(int, updateStatus);
        QFETCH(int, installStatus);
        QFETCH(int, exitCode);
        QFETCH(QString, said);

        QTemporaryDir machine;
        QVERIFY(machine.isValid());
        const QString bin = machine.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        // The test fails when one of the tools cannot be found, naming that tool.
        for (const QString &tool : kTools) {
            const QString path = QStandardPaths::findExecutable(tool);
            QVERIFY2(!path.isEmpty(), qPrintable(tool));
            QVERIFY(QFile::link(path, bin + QLatin1Char('/') + tool));
        }
        writeProgram(bin + QStringLiteral("/dpkg-query"), kDpkgQuery);
        writeProgram(bin + QStringLiteral("/apt-get"), kAptGet);
        writeProgram(bin + QStringLiteral("/id"), kId);
        writeProgram(bin + QStringLiteral("/getent"), kGetent);
        if (hasSudo)
            writeProgram(bin + QStringLiteral("/sudo"), kSudo);

        // The environment starts empty rather than from the system, so only PATH, HOME and the
        // stub variables reach the script.
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), bin);
        if (hasHome)
            environment.insert(QStringLiteral("HOME"), machine.filePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("STUB_DIR"), machine.path());
        environment.insert(QStringLiteral("STUB_KNOWN"), known);
        environment.insert(QStringLiteral("STUB_UID"), QString::number(uid));
        environment.insert(QStringLiteral("STUB_UPDATE_STATUS"), QString::number(updateStatus));
        environment.insert(QStringLiteral("STUB_INSTALL_STATUS"), QString::number(installStatus));
        QProcess install;
        install.setProcessEnvironment(environment);
        // Standard input is the null device, so any prompt ends at once instead of waiting.
        install.setStandardInputFile(QProcess::nullDevice());
        install.start(QStandardPaths::findExecutable(QStringLiteral("bash")),
                      {TestPaths::sourceDir() + QStringLiteral("/scripts/install.sh")});
        QVERIFY(install.waitForFinished(30000));
        const QString output = QString::fromUtf8(install.readAllStandardOutput());
        const QString errors = QString::fromUtf8(install.readAllStandardError());
        const QString everything = output + errors;
        QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == exitCode,
                 qPrintable(everything));
        QVERIFY2(everything.contains(said), qPrintable(everything));
        // A failure is one line that says what to do, on the error output.
        if (exitCode != 0)
            QVERIFY2(errors.startsWith(QStringLiteral("install.sh: "))
                         || errors.contains(QStringLiteral("\ninstall.sh: ")),
                     qPrintable(errors));

        const QStringList asked = lines(machine.filePath(QStringLiteral("asked")));
        // The script must have asked about more than ten packages.
        QVERIFY(asked.size() > 10);
        // The missing packages are those asked after the first known ones, e.g. known "3" with
        // twelve asked leaves nine.
        const QStringList missing = known == QLatin1String("all") ? QStringList() : asked.mid(known.toInt());
        const QStringList aptCalls = lines(machine.filePath(QStringLiteral("apt-calls")));
        QStringList expectedCalls;
        // apt-get runs only when something is missing and the script could become root. install
        // follows only a successful update.
        if (!missing.isEmpty() && said != QLatin1String("run this as root, or install sudo")) {
            expectedCalls << QStringLiteral("update -q");
            if (updateStatus == 0)
                expectedCalls << QStringLiteral("install -y --no-install-recommends ") + missing.join(QLatin1Char(' '));
        }
        QCOMPARE(aptCalls, expectedCalls);
        QCOMPARE(lines(machine.filePath(QStringLiteral("sudo-calls"))).size(), hasSudo ? expectedCalls.size() : 0);
        if (!missing.isEmpty() && exitCode == 0)
            QVERIFY2(output.contains(QStringLiteral("Installing %1 missing Debian packages: %2\n")
                                         .arg(missing.size())
                                         .arg(missing.join(QLatin1Char(' ')))),
                     qPrintable(output));

        // Once everything is there, the check is remembered in the user's cache, also where the
        // shell had no HOME (the password database names it).
        const QString home =
            hasHome ? machine.filePath(QStringLiteral("home")) : machine.filePath(QStringLiteral("home-from-passwd"));
        const QStringList remembered = QDir(home + QStringLiteral("/.cache/verbalo")).entryList(QDir::Files);
        // Exactly one remembered check on success, none after any failure.
        QCOMPARE(remembered.size(), exitCode == 0 ? 1 : 0);
    }
};

// No widgets are used, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(InstallScriptTest)
#include "tst_install_script.moc"
