// Cold start of the app, each in a fresh process: the time from starting the process to the
// first painted window and to the main layout on screen (a stored session restored against the
// local backend, which includes the start-up's 500 ms pause), the median of several starts; and
// the memory of the app idling on its main layout for 30 s (resident and proportional set size),
// beside a bare Qt window (bare_qt_window) and the floor windows (floor_qt_window.cpp) idling as
// long, and each one's resident set over the bare window's.
//
// It signs a demo account in once, leaving its tokens in the app's keychain item and pointing the
// configuration at the local backend; each start is bench_startup_app, which builds the window
// the way main() does and prints when it painted.
#include "auth/authentication_stack.h"
#include "bench_report.h"
#include "core/app_identity.h"
#include "demo_session.h"
#include "onboarding/onboarding_state.h"
#include "platform/clock/clock.h"
#include "platform/clock/delay.h"
#include "platform/keychain/secret_service_keychain_item.h"
#include "process_stats.h"
#include "startup_yardsticks.h"
#include "support/local_backend.h"
#include "support/test_platform.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <optional>

namespace {

constexpr int kStarts = 7;
constexpr int kIdleSeconds = 30; // as bench_startup_app waits
const QString kMarkPrefix = QStringLiteral("bench-mark ");

qint64 monotonicNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The marks a start printed, by name.
QHash<QString, qint64> runStart(const QString &configPath, const QString &argument)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VERBALO_CONFIG"), configPath);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 spawned = monotonicNanoseconds();
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_startup_app"),
                  argument.isEmpty() ? QStringList() : QStringList{argument});
    if (!process.waitForFinished((kIdleSeconds + 30) * 1000) || process.exitCode() != 0)
        qFatal("a start of the app did not finish");
    QHash<QString, qint64> marks{{QStringLiteral("spawned"), spawned}};
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        const QString text = QString::fromUtf8(line);
        if (!text.startsWith(kMarkPrefix))
            continue;
        const QStringList parts = text.mid(kMarkPrefix.size()).split(QLatin1Char(' '));
        marks.insert(parts.value(0), parts.value(1).toLongLong());
    }
    return marks;
}

double sinceSpawn(const QHash<QString, qint64> &marks, const QString &name)
{
    if (!marks.contains(name))
        qFatal("a start printed no %s mark", qPrintable(name));
    return double(marks.value(name) - marks.value(QStringLiteral("spawned"))) / 1e6;
}

// Signs the demo account in with the app's own keychain item, so every start restores it.
void prepare(const LocalBackend &backend, const QString &configPath)
{
    TestPlatform platform(backend.url());
    SystemClock clock;
    TimerDelay delay;
    SecretServiceKeychainItem item(QLatin1String(AppIdentity::kBundleIdentifier)
                                       + QLatin1String(KeychainService::kServiceSuffix),
                                   QLatin1String(KeychainService::kAccount));
    AuthenticationStack stack(platform.network, backend.url(), clock, delay, item);
    if (!signInDemoAccount(stack, platform.browser))
        qFatal("the demo account could not sign in");

    QSettings settings;
    settings.setValue(QLatin1String(OnboardingState::kRegistrationKey), true);
    settings.setValue(QLatin1String(OnboardingState::kTutorialKey), true);
    settings.sync();

    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(configPath));
    config.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                "<key>Environment</key><string>Local</string>"
                                "<key>APIURLs</key><dict><key>Local</key><string>%1</string></dict>"
                                "</dict></plist>\n")
                     .arg(backend.url())
                     .toUtf8());
}

struct IdleMemory
{
    double rss = 0;
    double pss = 0;
};

// The resident and proportional set size of a program after kIdleSeconds, in megabytes.
IdleMemory idleMemory(const QString &program)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, {});
    if (!process.waitForStarted())
        qFatal("%s did not start", qPrintable(program));
    QThread::sleep(kIdleSeconds);
    const IdleMemory memory{memoryTotalMegabytes(process.processId(), "Rss").value_or(0),
                            memoryTotalMegabytes(process.processId(), "Pss").value_or(0)};
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    return memory;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Verbalo"));
    QApplication::setOrganizationName(QStringLiteral("Verbalo"));
    LocalBackend backend;
    if (backend.url().isEmpty())
        qFatal("the local backend did not start: %s", backend.output().constData());
    QTemporaryDir directory;
    const QString configPath = directory.filePath(QStringLiteral("Config.plist"));
    prepare(backend, configPath);

    QList<double> window;
    QList<double> mainLayout;
    for (int run = 0; run < kStarts; ++run) {
        const QHash<QString, qint64> marks = runStart(configPath, QString());
        window.append(sinceSpawn(marks, QStringLiteral("window")));
        mainLayout.append(sinceSpawn(marks, QStringLiteral("main")));
    }
    BenchReport::row(QStringLiteral("Cold start: first painted window"), BenchReport::median(window),
                     QStringLiteral("ms"));
    BenchReport::row(QStringLiteral("Cold start: main layout on screen (incl. 500 ms pause)"),
                     BenchReport::median(mainLayout), QStringLiteral("ms"));

    const QHash<QString, qint64> idle = runStart(configPath, QStringLiteral("--idle"));
    const double appRss = double(idle.value(QStringLiteral("rss"))) / 1024;
    BenchReport::row(QStringLiteral("Idle after %1 s on the main layout: RSS").arg(kIdleSeconds), appRss,
                     QStringLiteral("MB"));
    BenchReport::row(QStringLiteral("Idle after %1 s on the main layout: PSS").arg(kIdleSeconds),
                     double(idle.value(QStringLiteral("pss"))) / 1024, QStringLiteral("MB"));
    // One after another: side by side they would share their libraries' pages (PSS).
    std::optional<double> bareRss;
    for (const Yardstick &yardstick : startupYardsticks()) {
        const IdleMemory memory = idleMemory(yardstick.path);
        const QString what = QStringLiteral("Idle after %1 s, %2: ").arg(kIdleSeconds).arg(yardstick.name);
        BenchReport::row(what + QStringLiteral("RSS"), memory.rss, QStringLiteral("MB"));
        BenchReport::row(what + QStringLiteral("PSS"), memory.pss, QStringLiteral("MB"));
        if (bareRss)
            BenchReport::row(what + QStringLiteral("RSS / bare Qt window"), memory.rss / *bareRss, QStringLiteral("x"),
                             2);
        else
            bareRss = memory.rss;
    }
    BenchReport::row(QStringLiteral("Idle RSS, Verbalo / bare Qt window"), appRss / bareRss.value_or(appRss),
                     QStringLiteral("x"), 2);
    return 0;
}
