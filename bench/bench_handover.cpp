// How long a later start takes to hand an address to the running Verbalo and quit: this
// process plays the running instance (in a runtime folder of its own) and starts the app with
// a sign-in callback address, many times. Rows: the median, 90th percentile and fastest start in
// milliseconds, from process start to exit, and the median processor time of a start (which a busy
// machine changes less).
#include "app/single_instance.h"
#include "bench_report.h"
#include "support/test_paths.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include <sys/resource.h>

namespace {

constexpr int kStarts = 40;

// Processor time (user and system) of the children this process has waited for.
double childrenCpuMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto milliseconds = [](const timeval &time) { return double(time.tv_sec) * 1e3 + double(time.tv_usec) / 1e3; };
    return milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir runtime;
    SingleInstance running(runtime.path());
    if (running.start({}) != SingleInstance::Role::Running) {
        std::fprintf(stderr, "bench_handover: cannot hold the instance\n");
        return 1;
    }
    int received = 0;
    QObject::connect(&running, &SingleInstance::urlsReceived, [&received] { ++received; });

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    const QString app = TestPaths::appExecutable();
    QList<double> milliseconds;
    QList<double> cpuMilliseconds;
    for (int i = 0; i < kStarts; ++i) {
        QProcess later;
        later.setProcessEnvironment(environment);
        QEventLoop loop;
        QObject::connect(&later, &QProcess::finished, &loop, &QEventLoop::quit);
        const double cpuBefore = childrenCpuMilliseconds();
        QElapsedTimer clock;
        clock.start();
        later.start(app,
                    {QStringLiteral("--"), QStringLiteral("verbalo://oauth/callback?code=c&state=s")});
        if (!later.waitForStarted()) {
            std::fprintf(stderr, "bench_handover: cannot start %s\n", qPrintable(app));
            return 1;
        }
        // The running instance answers from this event loop.
        if (later.state() != QProcess::NotRunning)
            loop.exec();
        milliseconds.append(double(clock.nsecsElapsed()) / 1e6);
        cpuMilliseconds.append(childrenCpuMilliseconds() - cpuBefore);
        if (later.exitCode() != 0) {
            std::fprintf(stderr, "bench_handover: the later start failed (%d)\n", later.exitCode());
            return 1;
        }
    }
    // The last start may be over before this side has read what it sent.
    const QDeadlineTimer patience(5000);
    while (received < kStarts && !patience.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    std::sort(milliseconds.begin(), milliseconds.end());
    if (received != kStarts) {
        std::fprintf(stderr, "bench_handover: %d of %d addresses handed over\n", received, kStarts);
        return 1;
    }
    BenchReport::row(QStringLiteral("later start handing over an address (median)"), BenchReport::median(milliseconds),
                     QStringLiteral("ms"));
    BenchReport::row(QStringLiteral("later start handing over an address (90th percentile)"),
                     milliseconds.at(kStarts * 9 / 10), QStringLiteral("ms"));
    BenchReport::row(QStringLiteral("later start handing over an address (fastest)"), milliseconds.first(),
                     QStringLiteral("ms"));
    BenchReport::row(QStringLiteral("later start handing over an address (processor time, median)"),
                     BenchReport::median(cpuMilliseconds), QStringLiteral("ms"));
    return 0;
}
